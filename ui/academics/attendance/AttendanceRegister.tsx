import { useCallback, useMemo, useState } from "react";
import type { DatabaseHandle } from "../../host";
import { withDatabase } from "../../shared/database";
import { todayIsoDate } from "../../shared/format";
import { FormGrid, Panel, SelectField, TextField } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useKeyedViewData, useViewData } from "../../shared/useViewData";
import { ensureAttendanceTable, saveMarksOfDay, selectAbsenceTotalsOf, selectAttendanceCourses } from "./attendanceData";
import { absenceTotalsById, markEveryone } from "./attendanceRules";
import type { Mark } from "./attendanceRules";
import { emptySheet, readAttendanceSheet, savedMarksOf, totalsOf } from "./attendanceSheet";
import type { AttendanceSheet, SheetRequest } from "./attendanceSheet";
import { AttendanceSheetTable } from "./AttendanceSheetTable";
import { SheetPrompt } from "./SheetPrompt";
import { useSheetValue } from "./sheetValue";
import styles from "./AttendanceRegister.module.css";

async function loadCourseChoices(db: DatabaseHandle): Promise<string[]> {
  await ensureAttendanceTable(db);
  return selectAttendanceCourses(db);
}

const noSheet = emptySheet({ course: "", date: "" });
const sheetKey = (course: string, date: string) => JSON.stringify([course, date]);

const reportMountFailure = (error: unknown) => console.error("Database error:", error);
const reportSheetFailure = (error: unknown) => console.error("Failed to fetch students:", error);

// The view "Attendance": one course's students for one day, marked present or absent and saved
// together, with each student's saved absences in the course beside them.
export function AttendanceRegister() {
  const [course, setCourse] = useState("");
  const [date, setDate] = useState(() => todayIsoDate());
  const status = useStatusBanner();
  const { show: showStatus } = status;
  const saving = useBusyAction();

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
    saving.run(async () => {
      if (onScreen === null || sheet.loading || onScreen.students.length === 0) return;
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
      // Every mark is saved by now: a failure to read the totals again is no failure of the save.
      try {
        const rows = await withDatabase((db) => selectAbsenceTotalsOf(db, onScreen.request.course));
        changeTotals(onScreen, () => absenceTotalsById(rows));
      } catch (error) {
        console.error("Attendance saved, but the absence totals could not be read again:", error);
      }
    });

  return (
    <div className={`attendance-register ${styles.register}`} data-loading={courses.loading || sheet.loading}>
      <Panel title="Daily Attendance Register" lead="Mark students and view local attendance trends instantly.">
        <FormGrid minFieldWidth={180}>
          <TextField label="Select Date" name="attendance-date" type="date" value={date} onChange={setDate} />
          <SelectField
            label="Select Course/Batch"
            name="attendance-course"
            value={course}
            emptyOption="-- Choose Course --"
            options={courses.data}
            onChange={setCourse}
          />
        </FormGrid>
      </Panel>
      <StatusBanner banner={status.banner} showsInfo />
      <Panel className="attendance-sheet-panel">
        {course === "" ? (
          <SheetPrompt icon="fas fa-hand-pointer" text="Select a course to load the attendance register" />
        ) : date === "" ? (
          <SheetPrompt icon="fas fa-calendar-day" text="Select a date to load the attendance register" />
        ) : onScreen === null && !sheet.loading && sheet.failure !== null ? (
          <SheetPrompt icon="fas fa-exclamation-triangle" text="The attendance register could not be read." />
        ) : onScreen === null ? (
          <SheetPrompt icon="fas fa-spinner fa-spin" text="Loading the attendance register..." />
        ) : onScreen.students.length === 0 ? (
          <SheetPrompt icon="fas fa-user-slash" text={`No students enrolled in ${onScreen.request.course} yet.`} />
        ) : (
          <AttendanceSheetTable
            course={onScreen.request.course}
            date={onScreen.request.date}
            students={onScreen.students}
            marks={marks}
            totals={totals}
            onMark={setMark}
            onMarkAll={markAll}
            onSave={save}
            saving={saving.busy}
            saveDisabled={sheet.loading}
          />
        )}
      </Panel>
    </div>
  );
}
