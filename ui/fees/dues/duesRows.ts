import type { DatabaseHandle } from "../../host";
import { roundToPaise } from "../../shared/money";
import type { StudentRow } from "../../shared/tables/students";

// One student who still owes part of the course fee.
export type DuesRow = Pick<StudentRow, "id" | "full_name" | "course" | "contact_number" | "total_fee"> & { total_paid: number };

// Largest debt first; among equal debts the earlier admission (lower id) first. Students who
// have paid in full, or more, and students with no fee at all are left out by the database.
// Debts are compared in whole paise, so a sum of payments that drifts a few binary digits
// short of the fee leaves no "₹0" defaulter behind.
const selectDuesRows = `SELECT s.id, s.full_name, s.course, s.contact_number, s.total_fee,
       COALESCE(SUM(f.amount), 0) as total_paid
  FROM students s LEFT JOIN fees f ON s.id = f.student_id
  GROUP BY s.id
  HAVING ROUND(s.total_fee - total_paid, 2) > 0
  ORDER BY ROUND(s.total_fee - total_paid, 2) DESC, s.id ASC`;

export function remainingDues(row: DuesRow): number {
  return roundToPaise(Number(row.total_fee) - Number(row.total_paid));
}

export function outstandingTotal(rows: readonly DuesRow[]): number {
  return roundToPaise(rows.reduce((sum, row) => sum + remainingDues(row), 0));
}

export async function loadDuesRows(db: DatabaseHandle): Promise<DuesRow[]> {
  return db.select<DuesRow>(selectDuesRows);
}

// Name and course match in any case; the phone number only as typed.
export function matchesDuesSearch(row: DuesRow, search: string): boolean {
  const needle = search.toLowerCase();
  return (
    String(row.full_name ?? "").toLowerCase().includes(needle) ||
    String(row.course ?? "").toLowerCase().includes(needle) ||
    String(row.contact_number ?? "").includes(search)
  );
}
