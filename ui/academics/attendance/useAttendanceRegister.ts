import { useCallback, useMemo, useRef, useState } from "react";
import type { RefObject } from "react";
import type { DatabaseHandle } from "../../host";
import { withDatabase } from "../../shared/database";
import { dateRangeRefusal, localIsoDate } from "../../shared/dateRange";
import { todayIsoDate } from "../../shared/format";
import { useStatusBanner } from "../../shared/StatusBanner";
import type { Banner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { focusFormStart } from "../../shared/workFocus";
import { useKeyedViewData, useViewData } from "../../shared/useViewData";
import { ensureAttendanceTable, saveMarksOfDay, selectAbsenceTotalsOf, selectAttendanceCourses } from "./attendanceData";
import { absenceTotalsById, attendanceDateRule, markEveryone } from "./attendanceRules";
import type { Mark, Marks } from "./attendanceRules";
import { emptySheet, readAttendanceSheet, savedMarksOf, totalsOf } from "./attendanceSheet";
import type { AttendanceSheet, SheetRequest } from "./attendanceSheet";
import { useSheetValue } from "./sheetValue";

async function loadCourseChoices(db: DatabaseHandle): Promise<string[]> {
  await ensureAttendanceTable(db);
  return selectAttendanceCourses(db);
}

const noSheet = emptySheet({ course: "", date: "" });
const sheetKey = (course: string, date: string) => JSON.stringify([course, date]);

const reportMountFailure = (error: unknown) => console.error("Database error:", error);
const reportSheetFailure = (error: unknown) => console.error("Failed to fetch students:", error);

// What stands where the sheet is drawn: a line saying why there is no sheet to mark, or the sheet.
export type SheetShown =
  | { kind: "no-course" }
  | { kind: "no-date" }
  | { kind: "failed" }
  | { kind: "loading" }
  | { kind: "no-students"; course: string }
  | { kind: "sheet"; sheet: AttendanceSheet };

// Everything the register draws, and what each of its controls does.
export type AttendanceRegisterModel = {
  loading: boolean;
  date: string;
  course: string;
  courses: readonly string[];
  setDate(date: string): void;
  setCourse(course: string): void;
  banner: Banner;
  shown: SheetShown;
  marks: Marks;
  totals: ReadonlyMap<number, number>;
  setMark(studentId: number, mark: Mark): void;
  markAll(mark: Mark): void;
  save(): void;
  // The register, whose first field (the date) takes the focus after a save: the next day's or
  // course's sheet starts there.
  registerRef: RefObject<HTMLDivElement | null>;
  saving: boolean;
  // A newer sheet is being read: what is shown may be about to change.
  saveDisabled: boolean;
};

// The register's loads and writes: the courses, the sheet of the chosen course and day, the
// marks clicked on it and their save.
export function useAttendanceRegister(): AttendanceRegisterModel {
  const [course, setCourse] = useState("");
  const [date, setDate] = useState(() => todayIsoDate());
  const status = useStatusBanner();
  const { show: showStatus } = status;
  const saving = useBusyAction();
  const registerRef = useRef<HTMLDivElement>(null);

  const courses = useViewData(loadCourseChoices, [], reportMountFailure);
  const request = useMemo<SheetRequest>(() => ({ course, date }), [course, date]);
  const loadSheet = useCallback((db: DatabaseHandle) => readAttendanceSheet(db, request), [request]);
  // Keyed by the course and day: only the answer to the newest choice is shown, never a sheet
  // read for another course or day, nor one read earlier for this same choice before the user
  // chose something else.
  const sheet = useKeyedViewData<AttendanceSheet>(sheetKey(course, date), loadSheet, noSheet, reportSheetFailure);
  const [marks, changeMarks] = useSheetValue(sheet.data, savedMarksOf);
  const [totals, changeTotals] = useSheetValue(sheet.data, totalsOf);

  const onScreen = sheet.ready ? sheet.data : null;

  const setMark = (studentId: number, mark: Mark) => {
    if (onScreen) changeMarks(onScreen, (current) => ({ ...current, [studentId]: mark }));
  };
  const markAll = (mark: Mark) => {
    if (onScreen) changeMarks(onScreen, () => markEveryone(onScreen.students, mark));
  };

  const save = () =>
    void saving.run(async () => {
      if (onScreen === null || sheet.loading || onScreen.students.length === 0) return;
      const refusal = dateRangeRefusal(attendanceDateRule.fieldName, onScreen.request.date, attendanceDateRule.span, localIsoDate());
      if (refusal !== "") {
        showStatus("error", `❌ ${refusal}`);
        return;
      }
      const dayMarks = onScreen.students.map((student) => ({ studentId: student.id, mark: marks[student.id] ?? "P" }));
      showStatus("info", "Saving attendance...");
      try {
        await withDatabase((db) => saveMarksOfDay(db, onScreen.request.course, onScreen.request.date, dayMarks));
      } catch (error) {
        console.error("Failed to save attendance:", error);
        showStatus("error", "❌ Failed to save attendance.");
        return;
      }
      showStatus("success", "✅ Attendance saved successfully!");
      focusFormStart(registerRef.current);
      // Every mark is saved by now: a failure to read the totals again is no failure of the save.
      try {
        const rows = await withDatabase((db) => selectAbsenceTotalsOf(db, onScreen.request.course));
        changeTotals(onScreen, () => absenceTotalsById(rows));
      } catch (error) {
        console.error("Attendance saved, but the absence totals could not be read again:", error);
      }
    });

  const shown: SheetShown =
    course === ""
      ? { kind: "no-course" }
      : date === ""
        ? { kind: "no-date" }
        : onScreen === null && !sheet.loading && sheet.failure !== null
          ? { kind: "failed" }
          : onScreen === null
            ? { kind: "loading" }
            : onScreen.students.length === 0
              ? { kind: "no-students", course: onScreen.request.course }
              : { kind: "sheet", sheet: onScreen };

  return {
    loading: courses.loading || sheet.loading,
    date,
    course,
    courses: courses.data,
    setDate,
    setCourse,
    banner: status.banner,
    shown,
    marks,
    totals,
    setMark,
    markAll,
    save,
    registerRef,
    saving: saving.busy,
    saveDisabled: sheet.loading,
  };
}
