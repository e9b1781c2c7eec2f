import type { DatabaseHandle } from "../../host";
import { ensureTasksTable } from "../../shared/tables/erpTasks";
import type { TaskRow } from "../../shared/tables/erpTasks";

// High first, then Medium, then every other value; the newest first within each.
const selectAllTasks =
  "SELECT * FROM erp_tasks ORDER BY case priority when 'High' then 1 when 'Medium' then 2 else 3 end, id DESC";
const selectStaffNames = "SELECT name FROM staff ORDER BY name ASC";
// Every task is born Pending: the status is part of the statement, never a value from the page.
const insertTask =
  "INSERT INTO erp_tasks (title, priority, assigned_to, status, notes, created_by) VALUES ($1, $2, $3, 'Pending', $4, $5)";
const updateTaskStatus = "UPDATE erp_tasks SET status = $1 WHERE id = $2";
const deleteTask = "DELETE FROM erp_tasks WHERE id = $1";

export type NewTask = { title: string; priority: string; assignedTo: string; notes: string; createdBy: string };

// The staff names, or null when the register cannot be read (it is created by the staff view,
// which may never have been opened).
export type StaffNames = string[] | null;

export type TaskDeskData = { tasks: TaskRow[]; staffNames: StaffNames };

async function selectStaffNamesOrNull(db: DatabaseHandle): Promise<StaffNames> {
  try {
    const rows = await db.select<{ name: unknown }>(selectStaffNames);
    return Array.isArray(rows) ? rows.map((row) => (row.name === null || row.name === undefined ? "" : String(row.name))) : [];
  } catch {
    return null;
  }
}

// The staff names are read only once the tasks have been.
export async function loadTaskDesk(db: DatabaseHandle): Promise<TaskDeskData> {
  await ensureTasksTable(db);
  const rows = await db.select<TaskRow>(selectAllTasks);
  const tasks = Array.isArray(rows) ? rows : [];
  return { tasks, staffNames: await selectStaffNamesOrNull(db) };
}

export async function addTask(db: DatabaseHandle, task: NewTask): Promise<void> {
  await db.execute(insertTask, [task.title, task.priority, task.assignedTo, task.notes, task.createdBy]);
}

export async function changeTaskStatus(db: DatabaseHandle, id: number, status: string): Promise<void> {
  await db.execute(updateTaskStatus, [status, id]);
}

export async function removeTask(db: DatabaseHandle, id: number): Promise<void> {
  await db.execute(deleteTask, [id]);
}
