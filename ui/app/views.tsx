import type { ComponentType } from "react";
import type { ViewKey } from "../shell/navigation";
import type { ViewProps } from "../shell/shellTypes";
import type { ViewRegistry } from "../shell/viewRegistry";

type ViewComponent = ComponentType<ViewProps>;

// The views this build has, by view key. A key missing here has no menu entry and mounts
// nothing. Each view receives ViewProps ({ currentUser, showView, requireRestart }) and uses what
// it needs.
// Each view is a script of its own, fetched the first time it is opened: the sign-in page, the
// window's first page, waits only for the shell's script, not for every view's.
// To add a view: add one line below, e.g.
//   "Student Directory": async () => (await import("../students/directory/StudentDirectory")).StudentDirectory,
const viewLoaders: Partial<Record<ViewKey, () => Promise<ViewComponent>>> = {
  Dashboard: async () => (await import("../shell/dashboard/DashboardPage")).DashboardPage,
  "Course Management": async () => (await import("../academics/courses/CourseCatalog")).CourseCatalog,
  Attendance: async () => (await import("../academics/attendance/AttendanceRegister")).AttendanceRegister,
  "Exam & Marks": async () => (await import("../academics/exams/ExamBoard")).ExamBoard,
  "Batch Scheduling": async () => (await import("../academics/batches/BatchTimetable")).BatchTimetable,
  "Syllabus Tracker": async () => (await import("../academics/syllabus/SyllabusTracker")).SyllabusTracker,
  Placements: async () => (await import("../academics/placements/PlacementTracker")).PlacementTracker,
  "Student Admission": async () => (await import("../students/admission/AdmissionForm")).AdmissionForm,
  "Student Directory": async () => (await import("../students/directory/StudentDirectory")).StudentDirectory,
  "Fees Management": async () => (await import("../fees/desk/FeeDesk")).FeeDesk,
  "Fee Defaulters": async () => (await import("../fees/dues/DuesBoard")).DuesBoard,
  "Staff Management": async () => (await import("../admin/staff/StaffRegister")).StaffRegister,
  "Task Desk": async () => (await import("../admin/tasks/TaskDesk")).TaskDesk,
  Inquiries: async () => (await import("../admin/inquiries/InquiryBoard")).InquiryBoard,
  Expenses: async () => (await import("../fees/expenses/ExpenseLedger")).ExpenseLedger,
  "Financial Reports": async () => (await import("../fees/reports/ProfitLossReport")).ProfitLossReport,
  "Backup Settings": async () => (await import("../shell/backup/BackupPanel")).BackupPanel,
  "System Users": async () => (await import("../admin/accounts/UserAccounts")).UserAccounts,
  Inventory: async () => (await import("../admin/inventory/InventoryLedger")).InventoryLedger,
  "Lab Monitor": async () => (await import("../admin/labs/LabMonitor")).LabMonitor,
};

const loadedViews = new Map<ViewKey, ViewComponent>();

function hasView(viewKey: ViewKey): boolean {
  return viewLoaders[viewKey] !== undefined;
}

// Fetches the view's script, once. The shell switches to a view only after this has answered,
// so the page area never stands empty, and a view never shows under another view's key.
async function loadView(viewKey: ViewKey): Promise<void> {
  const load = viewLoaders[viewKey];
  if (load && !loadedViews.has(viewKey)) loadedViews.set(viewKey, await load());
}

// The view's component once loadView has fetched it; undefined before, and for a key without one.
function loadedView(viewKey: ViewKey): ViewComponent | undefined {
  return loadedViews.get(viewKey);
}

// Handed to the shell by the page's start (main.tsx), so the shell never imports the views.
export const viewRegistry: ViewRegistry = { hasView, loadView, loadedView };
