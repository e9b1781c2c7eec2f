import type { DatabaseHandle } from "../../host";
import { ensureBatchesTable, type BatchRow } from "../../shared/tables/batches";
import type { BatchDraft } from "./batchRules";

const selectAllBatches = "SELECT * FROM batches ORDER BY start_time ASC";
const selectCourseTitles = "SELECT title FROM courses ORDER BY title ASC";
// LIKE matches ASCII letters in either case; of the staff roles only "Teacher" qualifies.
const selectTeacherNames = "SELECT name FROM staff WHERE role LIKE '%Teacher%' OR role LIKE '%Faculty%' ORDER BY name ASC";
const insertBatch =
  "INSERT INTO batches (batch_name, course, teacher, room, start_time, end_time, days) VALUES ($1, $2, $3, $4, $5, $6, $7)";
const deleteBatch = "DELETE FROM batches WHERE id = $1";

export { ensureBatchesTable };

// Zero-padded 24-hour text, so text order is time order.
export function selectBatchesByStart(db: DatabaseHandle): Promise<BatchRow[]> {
  return db.select<BatchRow>(selectAllBatches);
}

export async function selectCourseTitleList(db: DatabaseHandle): Promise<string[]> {
  const rows = await db.select<{ title: string }>(selectCourseTitles);
  return rows.map((row) => String(row.title));
}

// Fails while the staff register has never been opened (no `staff` table yet).
export async function selectTeacherNameList(db: DatabaseHandle): Promise<string[]> {
  const rows = await db.select<{ name: string }>(selectTeacherNames);
  return rows.map((row) => String(row.name));
}

// The values go in exactly as the form holds them: names are not trimmed.
export async function addBatch(db: DatabaseHandle, draft: BatchDraft): Promise<void> {
  await db.execute(insertBatch, [draft.batch_name, draft.course, draft.teacher, draft.room, draft.start_time, draft.end_time, draft.days]);
}

export async function removeBatch(db: DatabaseHandle, id: number): Promise<void> {
  await db.execute(deleteBatch, [id]);
}
