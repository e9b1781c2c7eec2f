import type { DatabaseHandle } from "../../host";

// One student who still owes part of the course fee.
export type DuesRow = {
  id: number;
  full_name: string;
  course: string;
  contact_number: string;
  total_fee: number;
  total_paid: number;
};

// Largest debt first; among equal debts the earlier admission (lower id) first. Students who
// have paid in full, or more, and students with no fee at all are left out by the database.
export const selectDuesRows = `SELECT s.id, s.full_name, s.course, s.contact_number, s.total_fee,
       COALESCE(SUM(f.amount), 0) as total_paid
  FROM students s LEFT JOIN fees f ON s.id = f.student_id
  GROUP BY s.id
  HAVING (s.total_fee - total_paid) > 0
  ORDER BY (s.total_fee - total_paid) DESC, s.id ASC`;

export function remainingDues(row: DuesRow): number {
  return Number(row.total_fee) - Number(row.total_paid);
}

export function outstandingTotal(rows: readonly DuesRow[]): number {
  return rows.reduce((sum, row) => sum + remainingDues(row), 0);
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
