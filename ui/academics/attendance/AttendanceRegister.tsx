import { AttendanceRegisterView } from "./AttendanceRegisterView";
import { useAttendanceRegister } from "./useAttendanceRegister";

// The view "Attendance": one course's students for one day, marked present or absent and saved
// together, with each student's saved absences in the course beside them.
export function AttendanceRegister() {
  return <AttendanceRegisterView register={useAttendanceRegister()} />;
}
