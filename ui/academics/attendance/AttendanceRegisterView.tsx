import { FormGrid, Panel, SelectField, DateField } from "../../shared/kit";
import { StatusBanner } from "../../shared/StatusBanner";
import { attendanceDateRule } from "./attendanceRules";
import { AttendanceSheetTable } from "./AttendanceSheetTable";
import { SheetPrompt } from "./SheetPrompt";
import type { AttendanceRegisterModel, SheetShown } from "./useAttendanceRegister";
import styles from "./AttendanceRegister.module.css";

// The register as drawn: the day and course choice, the banner, and the sheet or the line that
// stands in its place.
export function AttendanceRegisterView({ register }: { register: AttendanceRegisterModel }) {
  return (
    <div ref={register.registerRef} className={`attendance-register ${styles.register}`} data-loading={register.loading}>
      <Panel title="Daily Attendance Register" lead="Mark students and view local attendance trends instantly.">
        <FormGrid minFieldWidth={180}>
          <DateField label="Select Date" rule={attendanceDateRule} name="attendance-date" value={register.date} onChange={register.setDate} />
          <SelectField
            label="Select Course/Batch"
            name="attendance-course"
            value={register.course}
            emptyOption="-- Choose Course --"
            options={register.courses}
            onChange={register.setCourse}
          />
        </FormGrid>
      </Panel>
      <StatusBanner banner={register.banner} showsInfo />
      <Panel className="attendance-sheet-panel">
        <SheetArea register={register} shown={register.shown} />
      </Panel>
    </div>
  );
}

function SheetArea({ register, shown }: { register: AttendanceRegisterModel; shown: SheetShown }) {
  switch (shown.kind) {
    case "no-course":
      return <SheetPrompt icon="fas fa-hand-pointer" text="Select a course to load the attendance register" />;
    case "no-date":
      return <SheetPrompt icon="fas fa-calendar-day" text="Select a date to load the attendance register" />;
    case "failed":
      return <SheetPrompt icon="fas fa-exclamation-triangle" text="The attendance register could not be read." />;
    case "loading":
      return <SheetPrompt icon="fas fa-spinner fa-spin" text="Loading the attendance register..." />;
    case "no-students":
      return <SheetPrompt icon="fas fa-user-slash" text={`No students enrolled in ${shown.course} yet.`} />;
    case "sheet":
      return (
        <AttendanceSheetTable
          course={shown.sheet.request.course}
          date={shown.sheet.request.date}
          students={shown.sheet.students}
          marks={register.marks}
          totals={register.totals}
          onMark={register.setMark}
          onMarkAll={register.markAll}
          onSave={register.save}
          saving={register.saving}
          saveDisabled={register.saveDisabled}
        />
      );
  }
}
