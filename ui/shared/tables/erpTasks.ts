import type { DatabaseHandle } from "../../host";
import { pageTableStatement } from "./pageTables";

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

const createTasksTable = pageTableStatement("erp_tasks");

export async function ensureTasksTable(db: DatabaseHandle): Promise<void> {
  await db.execute(createTasksTable);
}
