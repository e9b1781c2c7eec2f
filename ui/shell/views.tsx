import type { ComponentType } from "react";
import { DashboardPage } from "./dashboard/DashboardPage";
import { CourseCatalog } from "../academics/CourseCatalog";
import { InquiryBoard } from "../admin/inquiries/InquiryBoard";
import { StaffRegister } from "../admin/staff/StaffRegister";
import { TaskDesk } from "../admin/tasks/TaskDesk";
import { AttendanceRegister } from "../academics/attendance/AttendanceRegister";
import { ExamBoard } from "../academics/exams/ExamBoard";
import { DuesBoard } from "../fees/DuesBoard";
import { FeeDesk } from "../fees/FeeDesk";
import { AdmissionForm } from "../students/AdmissionForm";
import { StudentDirectory } from "../students/StudentDirectory";
import type { ViewKey } from "./navigation";
import type { ViewProps } from "./shellTypes";

// The views this build has, by view key. A key missing here has no menu entry and mounts
// nothing. Each view receives ViewProps ({ currentUser, showView }) and uses what it needs.
// To add a view: import it above and add one line below, e.g.
//   "Student Directory": StudentDirectory,
export const viewComponents: Partial<Record<ViewKey, ComponentType<ViewProps>>> = {
  Dashboard: DashboardPage,
  "Course Management": CourseCatalog,
  Attendance: AttendanceRegister,
  "Exam & Marks": ExamBoard,
  "Student Admission": AdmissionForm,
  "Student Directory": StudentDirectory,
  "Fees Management": FeeDesk,
  "Fee Defaulters": DuesBoard,
  "Staff Management": StaffRegister,
  "Task Desk": TaskDesk,
  Inquiries: InquiryBoard,
};

export function hasView(viewKey: ViewKey): boolean {
  return viewComponents[viewKey] !== undefined;
}
