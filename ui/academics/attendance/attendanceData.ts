import type { DatabaseHandle } from "../../host";
import { numberOf, textOf } from "../../shared/values";
import { phoneOf } from "./attendanceRules";
import type { AbsenceTotalRow, AttendanceStudent, DayMarkRow, Mark } from "./attendanceRules";
import { pageTableStatement } from "../../shared/tables/pageTables";

// A student of the sheet as read, with the number the sheet shows for them.
export type SheetStudent = AttendanceStudent & { phone: string };

// The id as a number (one stored as text counts as its number), the name never null, and the
// phone taken once: the messaging number when there is one, else the contact number.
export function readSheetStudent(row: Record<string, unknown>): SheetStudent {
  const student: AttendanceStudent = {
    id: numberOf(row.id),
    full_name: textOf(row.full_name),
    contact_number: row.contact_number === null || row.contact_number === undefined ? null : textOf(row.contact_number),
    whatsapp: row.whatsapp === null || row.whatsapp === undefined ? null : textOf(row.whatsapp),
  };
  return { ...student, phone: phoneOf(student) };
}

// The attendance register's table and statements. A row names its course by title and its day
// by ISO date text; one mark per student, course and day.

const createAttendanceTable = pageTableStatement("attendance");

// The absence totals and the day's marks of one course would otherwise read every mark the
// office ever kept.
const createAttendanceAbsenceIndex = pageTableStatement("idx_attendance_course_status");

const createAttendanceDayIndex = pageTableStatement("idx_attendance_course_date");

const selectCourseTitles = "SELECT title FROM courses ORDER BY title ASC";

const selectCourseStudents =
  "SELECT id, full_name, contact_number, whatsapp FROM students WHERE course = $1 ORDER BY full_name ASC";

const selectAbsenceTotals =
  "SELECT student_id, COUNT(*) as total_absences FROM attendance WHERE course = $1 AND status = 'A' GROUP BY student_id";

const selectDayMarks = "SELECT student_id, status FROM attendance WHERE course = $1 AND date = $2";

// The whole day in one statement, so a refused row leaves every row of the day as it was
// instead of half the sheet written. $1 and $2 are the course and the day; each student adds
// an id and a mark.
function saveDayStatement(studentCount: number): string {
  const rows = Array.from({ length: studentCount }, (_, index) => `($${2 * index + 3}, $1, $2, $${2 * index + 4})`);
  return `INSERT INTO attendance (student_id, course, date, status) VALUES ${rows.join(", ")}
  ON CONFLICT(student_id, course, date) DO UPDATE SET status = excluded.status`;
}

export async function ensureAttendanceTable(db: DatabaseHandle): Promise<void> {
  await db.execute(createAttendanceTable);
  await db.execute(createAttendanceAbsenceIndex);
  await db.execute(createAttendanceDayIndex);
}

export async function selectAttendanceCourses(db: DatabaseHandle): Promise<string[]> {
  const rows = await db.select<{ title: unknown }>(selectCourseTitles);
  return rows.map((row) => String(row.title));
}

export async function selectStudentsOfCourse(db: DatabaseHandle, course: string): Promise<SheetStudent[]> {
  return (await db.select<Record<string, unknown>>(selectCourseStudents, [course])).map(readSheetStudent);
}

export function selectAbsenceTotalsOf(db: DatabaseHandle, course: string): Promise<AbsenceTotalRow[]> {
  return db.select<AbsenceTotalRow>(selectAbsenceTotals, [course]);
}

export function selectMarksOfDay(db: DatabaseHandle, course: string, date: string): Promise<DayMarkRow[]> {
  return db.select<DayMarkRow>(selectDayMarks, [course, date]);
}

export type DayMark = { studentId: number; mark: Mark };

// Writes the marks of one course and day; a repeated save of the day only replaces the marks.
export async function saveMarksOfDay(db: DatabaseHandle, course: string, date: string, marks: readonly DayMark[]): Promise<void> {
  if (marks.length === 0) return;
  const values: unknown[] = [course, date];
  for (const { studentId, mark } of marks) values.push(studentId, mark);
  await db.execute(saveDayStatement(marks.length), values);
}
