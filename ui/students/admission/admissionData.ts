import type { DatabaseHandle } from "../../host";
import type { CourseRow } from "../../shared/tables/courses";
import { ensureStudentsTable } from "../../shared/tables/students";
import { textOf } from "../../shared/values";

// The admission form's statements.

// A course as the form offers it: its title, and its fee to fill in.
export type CourseChoice = Pick<CourseRow, "title" | "fees">;

// A course as read: the title never null, and the fee a number, or null when none is stored
// (the fee field then stays empty rather than showing 0).
export function readCourseChoice(row: Record<string, unknown>): CourseChoice {
  const fees = row.fees === null || row.fees === undefined || row.fees === "" ? null : Number(row.fees);
  return { title: textOf(row.title), fees: fees !== null && Number.isFinite(fees) ? fees : null };
}

const selectCourseChoices = "SELECT title, fees FROM courses ORDER BY title ASC";

const insertCourse = "INSERT INTO courses (title, category, duration, fees) VALUES ($1, $2, $3, $4)";

// The inline creator always files its courses as short-term certificates.
const inlineCourseCategory = "Short-term Certificate";

// A new student waits for the next sync pass to upload him.
const insertStudent = `INSERT INTO students (
  full_name, guardian_name, dob, gender, contact_number, whatsapp, address, education, prev_course,
  medium, category, bpl, disability, course, batch_time, admission_date, total_fee, photo, sync_status
) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, 'pending')`;

// The form issues the students table's create itself, so a first admission needs no other page.
export async function loadCourseChoices(db: DatabaseHandle): Promise<CourseChoice[]> {
  await ensureStudentsTable(db);
  return (await db.select<Record<string, unknown>>(selectCourseChoices)).map(readCourseChoice);
}

// A title already in the catalogue is refused by the table's UNIQUE constraint.
export async function addInlineCourse(db: DatabaseHandle, course: { title: string; duration: string; fees: number }): Promise<void> {
  await db.execute(insertCourse, [course.title, inlineCourseCategory, course.duration, course.fees]);
}

// The values in the order of the insert's parameters $1 to $18 (see enrolmentValues).
export async function enrolStudent(db: DatabaseHandle, values: readonly unknown[]): Promise<void> {
  await db.execute(insertStudent, [...values]);
}
