import type { DatabaseHandle } from "../../host";
import { buildDirectoryRows, type DirectoryRow, type PaymentRecord, type StudentRecord } from "./directoryRows";
import { SELECT_DIRECTORY_PAYMENTS, SELECT_DIRECTORY_STUDENTS } from "./directoryData";

// Reads every student, newest first, and every payment, and matches them in the page: two
// statements whatever the number of students. Payments that cannot be read count as none; a
// failure to read the students reaches the caller.
export async function loadDirectory(db: DatabaseHandle): Promise<DirectoryRow[]> {
  const students = await db.select<StudentRecord>(SELECT_DIRECTORY_STUDENTS);
  let payments: PaymentRecord[] = [];
  try {
    payments = await db.select<PaymentRecord>(SELECT_DIRECTORY_PAYMENTS);
  } catch (error) {
    console.warn("Could not read fees table, defaulting to 0 paid.", error);
  }
  return buildDirectoryRows(students, payments);
}
