import type { DatabaseHandle } from "../../host";
import { selectAbsenceTotalsOf, selectMarksOfDay, selectStudentsOfCourse } from "./attendanceData";
import type { SheetStudent } from "./attendanceData";
import { absenceTotalsById, marksForDay } from "./attendanceRules";
import type { Marks } from "./attendanceRules";

// The course and day a sheet is asked for. Each choice the user makes is a new object, so a
// sheet can be matched to the very request that read it.
export type SheetRequest = { readonly course: string; readonly date: string };

// One course's students for one day, as read from the database. The request it answers travels
// with it: the view shows (and saves) it only while that request is the newest one.
export type AttendanceSheet = {
  request: SheetRequest;
  students: readonly SheetStudent[];
  savedMarks: Marks;
  totals: ReadonlyMap<number, number>;
};

export function emptySheet(request: SheetRequest): AttendanceSheet {
  return { request, students: [], savedMarks: {}, totals: new Map() };
}

// Without a course there is nothing to read; without a day there is no sheet, since a day
// stored as "" could never be found again.
export async function readAttendanceSheet(db: DatabaseHandle, request: SheetRequest): Promise<AttendanceSheet> {
  const { course, date } = request;
  if (course === "" || date === "") return emptySheet(request);
  const students = await selectStudentsOfCourse(db, course);
  const totals = absenceTotalsById(await selectAbsenceTotalsOf(db, course));
  const savedMarks = marksForDay(students, await selectMarksOfDay(db, course, date));
  return { request, students, savedMarks, totals };
}

export const savedMarksOf = (sheet: AttendanceSheet): Marks => sheet.savedMarks;
export const totalsOf = (sheet: AttendanceSheet): ReadonlyMap<number, number> => sheet.totals;
