import type { DatabaseHandle } from "../../host";
import { selectAbsenceTotalsOf, selectMarksOfDay, selectStudentsOfCourse } from "./attendanceData";
import { absenceTotalsById, marksForDay } from "./attendanceRules";
import type { AttendanceStudent, Marks } from "./attendanceRules";

// One course's students for one day, as read from the database. The course and day it was read
// for travel with it: the view shows (and saves) it only while they are still the ones chosen.
export type AttendanceSheet = {
  course: string;
  date: string;
  students: readonly AttendanceStudent[];
  savedMarks: Marks;
  totals: ReadonlyMap<number, number>;
};

export function emptySheet(course: string, date: string): AttendanceSheet {
  return { course, date, students: [], savedMarks: {}, totals: new Map() };
}

// Without a course there is nothing to read; without a day there is no sheet, since a day
// stored as "" could never be found again.
export async function readAttendanceSheet(db: DatabaseHandle, course: string, date: string): Promise<AttendanceSheet> {
  if (course === "" || date === "") return emptySheet(course, date);
  const students = await selectStudentsOfCourse(db, course);
  const totals = absenceTotalsById(await selectAbsenceTotalsOf(db, course));
  const savedMarks = marksForDay(students, await selectMarksOfDay(db, course, date));
  return { course, date, students, savedMarks, totals };
}

export const savedMarksOf = (sheet: AttendanceSheet): Marks => sheet.savedMarks;
export const totalsOf = (sheet: AttendanceSheet): ReadonlyMap<number, number> => sheet.totals;
