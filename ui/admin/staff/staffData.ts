import type { DatabaseHandle } from "../../host";
import { ensureStaffTable } from "../../shared/tables/staff";
import type { StaffRow } from "../../shared/tables/staff";

// Capitals sort before small letters: SQLite's own text order.
const selectAllStaff = "SELECT * FROM staff ORDER BY name ASC";
const insertStaff = "INSERT INTO staff (name, role, contact_number, salary, joining_date) VALUES ($1, $2, $3, $4, $5)";
const deleteStaff = "DELETE FROM staff WHERE id = $1";

export type NewStaffMember = { name: string; role: string; contactNumber: string; salary: number; joiningDate: string };

// The register is created on every visit, so the first visit finds an empty one.
export async function loadStaffRows(db: DatabaseHandle): Promise<StaffRow[]> {
  await ensureStaffTable(db);
  const rows = await db.select<StaffRow>(selectAllStaff);
  return Array.isArray(rows) ? rows : [];
}

export async function addStaffMember(db: DatabaseHandle, member: NewStaffMember): Promise<void> {
  await db.execute(insertStaff, [member.name, member.role, member.contactNumber, member.salary, member.joiningDate]);
}

export async function removeStaffMember(db: DatabaseHandle, id: number): Promise<void> {
  await db.execute(deleteStaff, [id]);
}
