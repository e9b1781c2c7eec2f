import type { DatabaseHandle } from "../../host";
import { pageTableStatement } from "./pageTables";

// The students: written by the admission form and the directory's edit, read by the fee
// pages, the dashboard and the sync. Views read the columns they need (a `Pick` of this row).
export type StudentRow = {
  id: number;
  full_name: string;
  guardian_name: string | null;
  dob: string | null;
  gender: string | null;
  contact_number: string;
  whatsapp: string | null;
  address: string | null;
  education: string | null;
  prev_course: string | null;
  medium: string | null;
  category: string | null;
  bpl: string | null;
  disability: string | null;
  // A course by its title.
  course: string;
  batch_time: string | null;
  admission_date: string;
  total_fee: number;
  sync_status: string | null;
  // A JPEG data URL, or null.
  photo: string | null;
};

// The base schema's shape of the table; on a database the schema set up this changes nothing.
export const CREATE_STUDENTS_TABLE = pageTableStatement("students");

export async function ensureStudentsTable(db: DatabaseHandle): Promise<void> {
  await db.execute(CREATE_STUDENTS_TABLE);
}
