import { lazy } from "react";
import type { ComponentType } from "react";
import type { ViewKey } from "../shell/navigation";
import type { ViewProps } from "../shell/shellTypes";

// Each view is a script of its own, fetched the first time it is opened: the sign-in page, the
// window's first page, then waits only for the shell's script, not for every view's.
function lazyView<Name extends string>(load: () => Promise<Record<Name, ComponentType<ViewProps>>>, name: Name) {
  return lazy(async () => ({ default: (await load())[name] }));
}

const BackupPanel = lazyView(() => import("../shell/backup/BackupPanel"), "BackupPanel");
const DashboardPage = lazyView(() => import("../shell/dashboard/DashboardPage"), "DashboardPage");
const CourseCatalog = lazyView(() => import("../academics/courses/CourseCatalog"), "CourseCatalog");
const InquiryBoard = lazyView(() => import("../admin/inquiries/InquiryBoard"), "InquiryBoard");
const StaffRegister = lazyView(() => import("../admin/staff/StaffRegister"), "StaffRegister");
const TaskDesk = lazyView(() => import("../admin/tasks/TaskDesk"), "TaskDesk");
const AttendanceRegister = lazyView(() => import("../academics/attendance/AttendanceRegister"), "AttendanceRegister");
const ExamBoard = lazyView(() => import("../academics/exams/ExamBoard"), "ExamBoard");
const BatchTimetable = lazyView(() => import("../academics/batches/BatchTimetable"), "BatchTimetable");
const SyllabusTracker = lazyView(() => import("../academics/syllabus/SyllabusTracker"), "SyllabusTracker");
const PlacementTracker = lazyView(() => import("../academics/placements/PlacementTracker"), "PlacementTracker");
const DuesBoard = lazyView(() => import("../fees/dues/DuesBoard"), "DuesBoard");
const ExpenseLedger = lazyView(() => import("../fees/expenses/ExpenseLedger"), "ExpenseLedger");
const FeeDesk = lazyView(() => import("../fees/desk/FeeDesk"), "FeeDesk");
const ProfitLossReport = lazyView(() => import("../fees/reports/ProfitLossReport"), "ProfitLossReport");
const AdmissionForm = lazyView(() => import("../students/admission/AdmissionForm"), "AdmissionForm");
const StudentDirectory = lazyView(() => import("../students/directory/StudentDirectory"), "StudentDirectory");
const InventoryLedger = lazyView(() => import("../admin/inventory/InventoryLedger"), "InventoryLedger");
const LabMonitor = lazyView(() => import("../admin/labs/LabMonitor"), "LabMonitor");
const UserAccounts = lazyView(() => import("../admin/accounts/UserAccounts"), "UserAccounts");

// The views this build has, by view key. A key missing here has no menu entry and mounts
// nothing. Each view receives ViewProps ({ currentUser, showView, requireRestart }) and uses what
// it needs.
// To add a view: load it lazily above and add one line below, e.g.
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
