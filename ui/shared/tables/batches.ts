import type { DatabaseHandle } from "../../host";
import { pageTableStatement } from "./pageTables";

// Scheduled batches. The timetable writes them; the syllabus tracker lists them. Course and
// teacher are referred to by name, as typed or chosen when the batch was made.
export type BatchRow = {
  id: number;
  batch_name: string;
  course: string;
  teacher: string;
  room: string;
  start_time: string;
  end_time: string;
  days: string;
};

// The very shape the host's first migration gives the table, so a database is the same
// whichever of the two ran first.
export const CREATE_BATCHES_TABLE = pageTableStatement("batches");

const selectBatchesByNameStatement = "SELECT id, batch_name, course FROM batches ORDER BY batch_name ASC";

export async function ensureBatchesTable(db: DatabaseHandle): Promise<void> {
  await db.execute(CREATE_BATCHES_TABLE);
}

export type BatchChoice = Pick<BatchRow, "id" | "batch_name" | "course">;

export function selectBatchesByName(db: DatabaseHandle): Promise<BatchChoice[]> {
  return db.select<BatchChoice>(selectBatchesByNameStatement);
}
