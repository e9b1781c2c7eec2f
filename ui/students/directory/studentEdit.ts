import { textLimits, type FieldRules } from "../../shared/fieldChecks";
import type { DirectoryRow } from "./directoryRows";

export const editedColumns = [
  "full_name",
  "guardian_name",
  "dob",
  "gender",
  "contact_number",
  "whatsapp",
  "address",
  "education",
  "prev_course",
  "medium",
  "category",
  "bpl",
  "disability",
  "course",
  "batch_time",
  "admission_date",
  "total_fee",
  "photo",
] as const;

export type EditedColumn = (typeof editedColumns)[number];

// A copy of the row being edited; fields hold what was typed, unchanged. Its photo is set only
// when a new one was picked; until then the stored photo stays.
export type StudentEditDraft = DirectoryRow;

// What each field of the edit form takes, for the field and for the save.
export const studentEditRules = {
  full_name: { fieldName: "Full Name", maxLength: textLimits.name },
  guardian_name: { fieldName: "Father/Husband Name", maxLength: textLimits.name },
  dob: { fieldName: "Date of Birth", span: "birth" },
  contact_number: { fieldName: "Primary Phone", maxLength: textLimits.phone },
  whatsapp: { fieldName: "WhatsApp", maxLength: textLimits.phone },
  address: { fieldName: "Address", maxLength: textLimits.address },
  education: { fieldName: "Education", maxLength: textLimits.shortText },
  prev_course: { fieldName: "Previous Course", maxLength: textLimits.shortText },
  course: { fieldName: "Course", maxLength: textLimits.shortText },
  batch_time: { fieldName: "Batch Time", maxLength: textLimits.shortText },
  admission_date: { fieldName: "Admission Date", span: "record" },
} as const satisfies FieldRules<StudentEditDraft>;

// The fee field's value as a number: empty text is 0.
export function editedTotalFee(value: unknown): number {
  if (value === null || value === undefined || value === "") return 0;
  const fee = Number(value);
  return Number.isFinite(fee) ? fee : 0;
}

// The update's values $1 to $19: the eighteen columns exactly as the draft holds them (nothing
// trimmed), the fee as a number, the photo or NULL to keep the stored one, then the id.
export function studentEditValues(draft: StudentEditDraft): unknown[] {
  const values = editedColumns.map((column) =>
    column === "total_fee" ? editedTotalFee(draft.total_fee) : (draft[column] ?? null),
  );
  return [...values, draft.id];
}
