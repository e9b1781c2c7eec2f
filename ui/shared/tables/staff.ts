import type { DatabaseHandle } from "../../host";

// The staff register. Only the staff view writes it; the task desk and the batch timetable
// read its names (other tables refer to an employee by name alone).
export type StaffRow = {
  id: number;
  name: string;
  role: string;
  contact_number: string | null;
  salary: number;
  joining_date: string;
};

export const staffRoles = ["Teacher", "Receptionist", "Accountant", "Admin Support"] as const;
export type StaffRole = (typeof staffRoles)[number];

const createStaffTable = `CREATE TABLE IF NOT EXISTS staff (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  role TEXT NOT NULL,
  contact_number TEXT,
  salary REAL NOT NULL DEFAULT 0,
  joining_date TEXT NOT NULL
)`;

export async function ensureStaffTable(db: DatabaseHandle): Promise<void> {
  await db.execute(createStaffTable);
}
