import type { DatabaseHandle } from "../../host";
import { parseDecimal } from "../../shared/values";
import type { PlacementRecord } from "./placementRules";
import { pageTableStatement } from "../../shared/tables/pageTables";

const createPlacementsTable = pageTableStatement("erp_placements");
const selectStudents = "SELECT id, full_name, course FROM students ORDER BY full_name ASC";
// The inner join leaves out the records of deleted students; they stay stored.
const selectRecords =
  "SELECT p.*, s.full_name, s.course FROM erp_placements p JOIN students s ON p.student_id = s.id ORDER BY p.placement_date DESC";
// One record per student: a second save replaces the first, keeping its id.
const upsertRecord =
  "INSERT INTO erp_placements (student_id, company_name, designation, package_ctc, placement_date, status) VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT(student_id) DO UPDATE SET company_name = $2, designation = $3, package_ctc = $4, placement_date = $5, status = $6";
const deleteRecord = "DELETE FROM erp_placements WHERE id = $1";

export type PlacementStudent = { id: number; full_name: string; course: string | null };

export type PlacementDraft = {
  student_id: string;
  company_name: string;
  designation: string;
  package_ctc: string;
  placement_date: string;
  status: string;
};

export type PlacementBoard = { students: PlacementStudent[]; records: PlacementRecord[] };

export async function loadPlacementBoard(db: DatabaseHandle): Promise<PlacementBoard> {
  await db.execute(createPlacementsTable);
  const students = await db.select<PlacementStudent>(selectStudents);
  const records = await db.select<PlacementRecord>(selectRecords);
  return { students, records };
}

export async function savePlacement(db: DatabaseHandle, draft: PlacementDraft): Promise<void> {
  await db.execute(upsertRecord, [
    Number(draft.student_id),
    draft.company_name.trim(),
    draft.designation.trim(),
    parseDecimal(draft.package_ctc),
    draft.placement_date,
    draft.status,
  ]);
}

export async function removePlacement(db: DatabaseHandle, id: number): Promise<void> {
  await db.execute(deleteRecord, [id]);
}
