import { textLimits, type FieldRules } from "../../shared/fieldChecks";
import { todayIsoDate } from "../../shared/format";
import type { StaffRow } from "../../shared/tables/staff";
import { containsFolded, numberOf, parseDecimal } from "../../shared/values";
import type { NewStaffMember } from "./staffData";

// The form as typed: the salary stays text until it is saved.
export type StaffDraft = { name: string; role: string; contact_number: string; salary: string; joining_date: string };

export const staffFieldRules = {
  name: { fieldName: "Full Staff Name", maxLength: textLimits.name },
  contact_number: { fieldName: "Contact Number", maxLength: textLimits.phone },
  joining_date: { fieldName: "Joining Date", span: "record" },
} as const satisfies FieldRules<StaffDraft>;

export function emptyStaffDraft(now: Date = new Date()): StaffDraft {
  return { name: "", role: "Teacher", contact_number: "", salary: "", joining_date: todayIsoDate(now) };
}

// The row to store, or null when the name is blank (the form then saves nothing and says
// nothing). A salary that does not parse counts 0; a negative one is kept as typed.
export function staffMemberFrom(draft: StaffDraft): NewStaffMember | null {
  const name = draft.name.trim();
  if (name === "") return null;
  return {
    name,
    role: draft.role,
    contactNumber: draft.contact_number.trim(),
    salary: parseDecimal(draft.salary),
    joiningDate: draft.joining_date,
  };
}

export type StaffTotals = { totalStaff: number; monthlyPayroll: number };

// Over every row, never over the rows the search leaves.
export function staffTotals(rows: readonly Pick<StaffRow, "salary">[]): StaffTotals {
  return { totalStaff: rows.length, monthlyPayroll: rows.reduce((sum, row) => sum + numberOf(row.salary), 0) };
}

// A row is listed when its name or its role contains the search, in any case.
export function staffMatchesSearch(row: Pick<StaffRow, "name" | "role">, search: string): boolean {
  return containsFolded(row.name, search) || containsFolded(row.role, search);
}

// Teachers stand out in blue; every other role is grey.
export function staffRoleColours(role: string): { background: string; color: string } {
  return role === "Teacher" ? { background: "#e0f2fe", color: "#0369a1" } : { background: "#f1f5f9", color: "#334155" };
}
