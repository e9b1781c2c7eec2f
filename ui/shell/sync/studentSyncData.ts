import type { DatabaseHandle } from "../../host";
import type { PendingStudent } from "./studentSyncRecord";

// The student sync's statements.

// Exact text: only the lower-case word counts. In id order, so a pass always offers the
// students in the same order.
const selectPendingStudents = `SELECT id, full_name, contact_number, course, total_fee FROM students
  WHERE sync_status = 'pending' ORDER BY id`;

// Marked only while the row still holds what was posted: an edit saved while the post was on
// its way keeps the row pending, and the next pass posts the new values.
const markStudentSynced = `UPDATE students SET sync_status = 'synced'
  WHERE id = $1 AND sync_status = 'pending'
    AND full_name IS $2 AND contact_number IS $3 AND course IS $4 AND total_fee IS $5`;

export function selectPending(db: DatabaseHandle): Promise<PendingStudent[]> {
  return db.select<PendingStudent>(selectPendingStudents);
}

// The values go back exactly as they were read, so each comparison is like with like.
export async function markSynced(db: DatabaseHandle, student: PendingStudent): Promise<void> {
  await db.execute(markStudentSynced, [
    student.id,
    student.full_name ?? null,
    student.contact_number ?? null,
    student.course ?? null,
    student.total_fee ?? null,
  ]);
}
