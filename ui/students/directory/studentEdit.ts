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
