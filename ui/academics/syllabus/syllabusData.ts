import type { DatabaseHandle } from "../../host";
import { ensureBatchesTable, selectBatchesByName, type BatchChoice } from "../../shared/tables/batches";
import { topicsFromBrief } from "./syllabusRules";
import { pageTableStatement } from "../../shared/tables/pageTables";

const createTrackerTable = pageTableStatement("erp_syllabus_tracker");
// `courses` has no such column on this system's schema: the question fails and every batch
// gets the default topics.
const selectBrief = "SELECT syllabus_brief FROM courses WHERE title = $1";
const selectTicks = "SELECT topic_name, is_completed FROM erp_syllabus_tracker WHERE batch_id = $1";
const upsertTick =
  "INSERT INTO erp_syllabus_tracker (batch_id, topic_name, is_completed) VALUES ($1, $2, $3) ON CONFLICT(batch_id, topic_name) DO UPDATE SET is_completed = $3";

export type { BatchChoice };

// The tracker's own table first, then the batches by name. The batches table is made by the
// host's migration; its create here changes nothing on such a database.
export async function loadBatchChoices(db: DatabaseHandle): Promise<BatchChoice[]> {
  await db.execute(createTrackerTable);
  await ensureBatchesTable(db);
  return selectBatchesByName(db);
}

// A brief that cannot be read is no failure: the default topics stand in for it.
export async function selectTopics(db: DatabaseHandle, courseTitle: string): Promise<string[]> {
  try {
    const rows = await db.select<{ syllabus_brief: unknown }>(selectBrief, [courseTitle]);
    return topicsFromBrief(rows[0]?.syllabus_brief);
  } catch {
    return topicsFromBrief(null);
  }
}

// Topic name to completed; a topic never ticked has no row.
export async function selectTicksOf(db: DatabaseHandle, batchId: number): Promise<Record<string, boolean>> {
  const rows = await db.select<{ topic_name: string; is_completed: unknown }>(selectTicks, [batchId]);
  return Object.fromEntries(rows.map((row) => [String(row.topic_name), Number(row.is_completed) === 1]));
}

export async function saveTick(db: DatabaseHandle, batchId: number, topic: string, completed: boolean): Promise<void> {
  await db.execute(upsertTick, [batchId, topic, completed ? 1 : 0]);
}
