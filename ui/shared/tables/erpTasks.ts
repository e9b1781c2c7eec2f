import type { DatabaseHandle } from "../../host";

// The internal task board. The task desk owns and writes it; the dashboard reads its pending
// high-priority tasks. Assignee and author are stored by name.
export type TaskRow = {
  id: number;
  title: string;
  priority: string;
  assigned_to: string;
  status: string;
  notes: string | null;
  created_by: string;
};

const createTasksTable = `CREATE TABLE IF NOT EXISTS erp_tasks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL,
  priority TEXT NOT NULL,
  assigned_to TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'Pending',
  notes TEXT,
  created_by TEXT NOT NULL
)`;

export async function ensureTasksTable(db: DatabaseHandle): Promise<void> {
  await db.execute(createTasksTable);
}
