import type { ComponentType } from "react";
import { BackupPanel } from "../shell/backup/BackupPanel";
import { DashboardPage } from "../shell/dashboard/DashboardPage";
import { CourseCatalog } from "../academics/courses/CourseCatalog";
import { InquiryBoard } from "../admin/inquiries/InquiryBoard";
import { StaffRegister } from "../admin/staff/StaffRegister";
import { TaskDesk } from "../admin/tasks/TaskDesk";
import { AttendanceRegister } from "../academics/attendance/AttendanceRegister";
import { ExamBoard } from "../academics/exams/ExamBoard";
import { BatchTimetable } from "../academics/batches/BatchTimetable";
import { SyllabusTracker } from "../academics/syllabus/SyllabusTracker";
import { PlacementTracker } from "../academics/placements/PlacementTracker";
import { DuesBoard } from "../fees/dues/DuesBoard";
import { ExpenseLedger } from "../fees/expenses/ExpenseLedger";
import { FeeDesk } from "../fees/desk/FeeDesk";
import { ProfitLossReport } from "../fees/reports/ProfitLossReport";
import { AdmissionForm } from "../students/admission/AdmissionForm";
import { StudentDirectory } from "../students/directory/StudentDirectory";
import { InventoryLedger } from "../admin/inventory/InventoryLedger";
import { LabMonitor } from "../admin/labs/LabMonitor";
import { UserAccounts } from "../admin/accounts/UserAccounts";
import type { ViewKey } from "../shell/navigation";
import type { ViewProps } from "../shell/shellTypes";

// The views this build has, by view key. A key missing here has no menu entry and mounts
// nothing. Each view receives ViewProps ({ currentUser, showView, requireRestart }) and uses what
// it needs.
// To add a view: import it above and add one line below, e.g.
//   "Student Directory": StudentDirectory,
export const viewComponents: Partial<Record<ViewKey, ComponentType<ViewProps>>> = {
  Dashboard: DashboardPage,
  "Course Management": CourseCatalog,
  Attendance: AttendanceRegister,
  "Exam & Marks": ExamBoard,
  "Batch Scheduling": BatchTimetable,
  "Syllabus Tracker": SyllabusTracker,
  Placements: PlacementTracker,
  "Student Admission": AdmissionForm,
  "Student Directory": StudentDirectory,
  "Fees Management": FeeDesk,
  "Fee Defaulters": DuesBoard,
  "Staff Management": StaffRegister,
  "Task Desk": TaskDesk,
  Inquiries: InquiryBoard,
  Expenses: ExpenseLedger,
  "Financial Reports": ProfitLossReport,
  "Backup Settings": BackupPanel,
  "System Users": UserAccounts,
  Inventory: InventoryLedger,
  "Lab Monitor": LabMonitor,
};

export function hasView(viewKey: ViewKey): boolean {
  return viewComponents[viewKey] !== undefined;
}
