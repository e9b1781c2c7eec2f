import { textLimits, type FieldRules } from "../../shared/fieldChecks";
import type { SelectOption } from "../../shared/kit";
import { todayIsoDate } from "../../shared/format";
import { containsFolded, textOf } from "../../shared/values";
import type { InquiryRow, NewInquiry } from "./inquiryData";

export const leadSources = ["Walk-in", "Phone Call", "Social Media", "Student Referral"] as const;

// "Open" and "Interested" are the active pipeline, "Joined" a conversion, "Not Interested" a
// lost lead; none is final.
export const inquiryStatuses = ["Open", "Interested", "Joined", "Not Interested"] as const;

export const inquiryStatusFilters: readonly SelectOption[] = [{ value: "All", label: "All Inquiries" }, ...inquiryStatuses];

const dayMs = 86_400_000;

// The next call defaults to the UTC calendar date 24 hours from now.
export function defaultFollowUpDate(now: Date = new Date()): string {
  return todayIsoDate(new Date(now.getTime() + dayMs));
}

// The form as typed. It has no status field: a new enquiry is always "Open".
export type InquiryDraft = {
  candidate_name: string;
  phone_number: string;
  course_interested: string;
  lead_source: string;
  status: string;
  follow_up_date: string;
  notes: string;
};

// What each field takes, for the field and for the save.
export const inquiryFieldRules = {
  candidate_name: { fieldName: "Prospect Candidate Name", maxLength: textLimits.name },
  phone_number: { fieldName: "Contact Mobile Number", maxLength: textLimits.phone },
  course_interested: { fieldName: "Target Course / Curriculum Interests", maxLength: textLimits.shortText },
  follow_up_date: { fieldName: "Next Call Date", span: "record" },
  notes: { fieldName: "Conversation Outline Notes", maxLength: textLimits.remarks },
} as const satisfies FieldRules<InquiryDraft>;

export function emptyInquiryDraft(now: Date = new Date()): InquiryDraft {
  return {
    candidate_name: "",
    phone_number: "",
    course_interested: "",
    lead_source: "Walk-in",
    status: "Open",
    follow_up_date: defaultFollowUpDate(now),
    notes: "",
  };
}

// Texts are trimmed, so values of spaces only are stored as empty text; nothing else is checked.
export function inquiryFrom(draft: InquiryDraft): NewInquiry {
  return {
    candidateName: draft.candidate_name.trim(),
    phoneNumber: draft.phone_number.trim(),
    courseInterested: draft.course_interested.trim(),
    leadSource: draft.lead_source,
    status: draft.status,
    followUpDate: draft.follow_up_date,
    notes: draft.notes.trim(),
  };
}

export type InquiryTotals = { totalLeads: number; openFollowUps: number; conversionRate: number };

// The share that joined, in whole percent, halves rounded up. The division comes before the
// multiplication, as stated, so 29 of 200 gives 14 (29 / 200 * 100 is just under 14.5).
export function conversionRate(joined: number, total: number): number {
  if (total === 0) return 0;
  return Math.round((joined / total) * 100);
}

// Over every row, never over the rows the search and the filter leave.
export function inquiryTotals(rows: readonly Pick<InquiryRow, "status">[]): InquiryTotals {
  const openFollowUps = rows.filter((row) => row.status === "Open" || row.status === "Interested").length;
  const joined = rows.filter((row) => row.status === "Joined").length;
  return { totalLeads: rows.length, openFollowUps, conversionRate: conversionRate(joined, rows.length) };
}

type Searchable = Pick<InquiryRow, "candidate_name" | "course_interested" | "phone_number" | "status">;

// The name or the course contains the search in any case, or the phone number contains it
// exactly as typed; and the status filter is "All" or the row's status.
export function inquiryMatches(row: Searchable, search: string, statusFilter: string): boolean {
  const found =
    containsFolded(row.candidate_name, search) || containsFolded(row.course_interested, search) || textOf(row.phone_number).includes(search);
  return found && (statusFilter === "All" || row.status === statusFilter);
}

export function inquiryStatusColour(status: string): string {
  if (status === "Joined") return "#16803d";
  if (status === "Not Interested") return "#b91c1c";
  return "#b45309";
}
