import { textLimits, type FieldRules } from "../../shared/fieldChecks";
import type { SelectOption } from "../../shared/kit";
import type { TaskRow } from "../../shared/tables/erpTasks";
import type { NewTask, StaffNames } from "./taskData";

// Stored as the plain word, offered with its longer text.
export const taskPriorities: readonly { value: string; label: string }[] = [
  { value: "High", label: "🔴 High Urgency" },
  { value: "Medium", label: "🟡 Medium Baseline" },
  { value: "Low", label: "🔵 Low Priority" },
];

export const taskStatuses = ["Pending", "In Progress", "Completed"] as const;

export const taskStatusFilters: readonly SelectOption[] = [
  { value: "All", label: "All Status Boards" },
  { value: "Pending", label: "Pending Tasks" },
  { value: "In Progress", label: "In Progress" },
  { value: "Completed", label: "Completed Accounts" },
];

// Offered when the staff register cannot be read.
export const fallbackAssignees = ["Prof. Dalvek", "Admin Office"] as const;

export type TaskDraft = { title: string; priority: string; assigned_to: string; notes: string };

// What each field takes, for the field and for the save.
export const taskFieldRules = {
  title: { fieldName: "Task Title / Target Goal", maxLength: textLimits.shortText },
  notes: { fieldName: "Operational Directives / Notes", maxLength: textLimits.remarks },
} as const satisfies FieldRules<TaskDraft>;

export const emptyTaskDraft: TaskDraft = { title: "", priority: "Medium", assigned_to: "", notes: "" };

export type AssigneeChoice = { assignees: readonly string[]; assignedTo: string };

// The assignee list after a load, and the form's assignee. Staff names: the first one is
// preselected only while the form has none, so a choice made later stands. No register: the
// fallback names, and the first of them chosen again at every load.
export function assigneesAfterLoad(staffNames: StaffNames, currentAssignee: string): AssigneeChoice {
  if (staffNames === null) return { assignees: fallbackAssignees, assignedTo: fallbackAssignees[0] };
  const assignedTo = staffNames.length > 0 && currentAssignee === "" ? staffNames[0] : currentAssignee;
  return { assignees: staffNames, assignedTo };
}

// The task to store, or null when the title is blank (nothing is saved and nothing said). The
// assignee is stored as offered, untrimmed; the author is the signed-in account.
export function taskFrom(draft: TaskDraft, authorStaffName: string): NewTask | null {
  const title = draft.title.trim();
  if (title === "") return null;
  return { title, priority: draft.priority, assignedTo: draft.assigned_to, notes: draft.notes.trim(), createdBy: authorStaffName };
}

// The filter hides rows only; the order stays that of the select.
export function tasksWithStatus<Row extends Pick<TaskRow, "status">>(tasks: readonly Row[], filter: string): Row[] {
  return filter === "All" ? [...tasks] : tasks.filter((task) => task.status === filter);
}

export function taskPriorityColours(priority: string): { background: string; color: string } {
  if (priority === "High") return { background: "#fee2e2", color: "#b91c1c" };
  if (priority === "Low") return { background: "#e0f2fe", color: "#0369a1" };
  return { background: "#fef3c7", color: "#92400e" };
}

export function taskStatusColour(status: string): string {
  if (status === "Completed") return "#16803d";
  if (status === "In Progress") return "#2563eb";
  return "#475569";
}
