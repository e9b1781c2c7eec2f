import type { DatabaseHandle } from "../../host";
import { pageTableStatement } from "../../shared/tables/pageTables";

// The lab workstations' table and statements; no other view reads this table. The students
// are read for the editor's choice of who sits at a workstation.

export type LabSeatRow = {
  id: number;
  lab_name: string;
  system_code: string;
  status: string;
  assigned_student: string | null;
  [column: string]: unknown;
};

export type LabStudent = { id: number | string; full_name: string; course: string | null };

export type LabSeats = { seats: LabSeatRow[]; students: LabStudent[] };

const createLabsTable = pageTableStatement("erp_labs");
const selectStudents = "SELECT id, full_name, course FROM students ORDER BY full_name ASC";
const selectSeats = "SELECT * FROM erp_labs WHERE lab_name = $1 ORDER BY system_code ASC";
const updateSeat = "UPDATE erp_labs SET status = $1, assigned_student = $2 WHERE id = $3";

// PC-01 … PC-20: the leading zero makes the codes' text order their numeric order.
export const workstationCodes: readonly string[] = Array.from({ length: 20 }, (_, index) => `PC-${String(index + 1).padStart(2, "0")}`);

// All twenty in one statement, so a failure leaves no half-seeded lab; OR IGNORE lets two
// seeds of the same lab at once end with the twenty rows once.
const seedSeats = `INSERT OR IGNORE INTO erp_labs (lab_name, system_code, status) VALUES ${workstationCodes
  .map((_, index) => `($1, $${index + 2}, 'Available')`)
  .join(", ")}`;

export async function loadLabSeats(db: DatabaseHandle, labName: string): Promise<LabSeats> {
  await db.execute(createLabsTable);
  const students = await db.select<LabStudent>(selectStudents);
  let seats = await db.select<LabSeatRow>(selectSeats, [labName]);
  if (seats.length === 0) {
    await db.execute(seedSeats, [labName, ...workstationCodes]);
    seats = await db.select<LabSeatRow>(selectSeats, [labName]);
  }
  return { seats, students };
}

export async function saveSeatRow(db: DatabaseHandle, id: number, status: string, student: string | null): Promise<void> {
  await db.execute(updateSeat, [status, student, id]);
}
