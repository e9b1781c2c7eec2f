import type { DatabaseHandle } from "../../host";
import { pageTableStatement } from "./pageTables";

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

const createStaffTable = pageTableStatement("staff");

export async function ensureStaffTable(db: DatabaseHandle): Promise<void> {
  await db.execute(createStaffTable);
}
