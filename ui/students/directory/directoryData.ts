import type { DatabaseHandle } from "../../host";
import { buildDirectoryRows, type DirectoryRow, type PaymentRecord, type StudentRecord } from "./directoryRows";

// The student directory's statements.

// The columns the list draws, searches, reminds and exports with, and those the identity card and
// the certificate print. The rest, half of a list's bytes, is read for the one student whose
// profile or edit form opens (selectStudentDetails); the photo, most of a row's bytes, only for
// the avatars on screen and the forms open (selectStudentPhotos). has_photo comes from typeof,
// which reads only the row's header: any test of the photo's value (against '' or NULL) reads
// every photo, and took most of the list's load. An empty text the admission form stored counts
// here, and reads as no photo once it is read.
const selectDirectoryStudents = `SELECT id, full_name, dob, contact_number, whatsapp, course, admission_date, total_fee,
  typeof(photo) <> 'null' AS has_photo
  FROM students ORDER BY id DESC`;

// Every column of one student but the photo.
const selectStudentDetails = `SELECT id, full_name, guardian_name, dob, gender, contact_number, whatsapp,
  address, education, prev_course, medium, category, bpl, disability, course, batch_time, admission_date,
  total_fee, sync_status, typeof(photo) <> 'null' AS has_photo
  FROM students WHERE id = $1`;

const selectDirectoryPayments = "SELECT student_id, amount FROM fees";

// The photos of a few students, named by a JSON array of their ids.
const selectPhotosOf = "SELECT id, photo FROM students WHERE id IN (SELECT value FROM json_each($1))";

// Every saved edit marks the student for the next sync pass, even when nothing changed. A
// photo of NULL keeps the stored one: the draft carries a photo only when a new one was picked.
const updateStudent = `UPDATE students SET full_name=$1, guardian_name=$2, dob=$3, gender=$4,
  contact_number=$5, whatsapp=$6, address=$7, education=$8, prev_course=$9, medium=$10, category=$11,
  bpl=$12, disability=$13, course=$14, batch_time=$15, admission_date=$16, total_fee=$17, photo=COALESCE($18, photo),
  sync_status='pending' WHERE id=$19`;

// One text, one transaction: the payments go only if the student goes too. A failing student
// delete rolls the payments' delete back with it.
const deleteStudentWithPayments = "BEGIN; DELETE FROM fees WHERE student_id = $1; DELETE FROM students WHERE id = $1; COMMIT;";

// Reads every student, newest first, and every payment, and matches them in the page: two
// statements whatever the number of students, sent together so that neither waits for the
// other's answer. Payments that cannot be read count as none; a failure to read the students
// reaches the caller.
export async function loadDirectory(db: DatabaseHandle): Promise<DirectoryRow[]> {
  const payments = db.select<PaymentRecord>(selectDirectoryPayments).catch((error: unknown) => {
    console.warn("Could not read fees table, defaulting to 0 paid.", error);
    return [] as PaymentRecord[];
  });
  const students = await db.select<StudentRecord>(selectDirectoryStudents);
  return buildDirectoryRows(students, await payments);
}

// The row with every column of the student as stored now and what the list worked out he has
// paid; null when he is no longer there.
export async function readStudentDetails(db: DatabaseHandle, row: DirectoryRow): Promise<DirectoryRow | null> {
  const [details] = await db.select<StudentRecord>(selectStudentDetails, [row.id]);
  if (details === undefined) return null;
  return { ...details, paid_amount: row.paid_amount, payment_count: row.payment_count };
}

export function selectStudentPhotos(db: DatabaseHandle, ids: readonly number[]): Promise<{ id: number; photo: unknown }[]> {
  return db.select<{ id: number; photo: unknown }>(selectPhotosOf, [JSON.stringify(ids)]);
}

// The values $1 to $19 as studentEditValues gives them.
export async function changeStudent(db: DatabaseHandle, values: readonly unknown[]): Promise<void> {
  await db.execute(updateStudent, [...values]);
}

export async function removeStudentWithPayments(db: DatabaseHandle, id: number): Promise<void> {
  await db.execute(deleteStudentWithPayments, [id]);
}
