import { BaseFolder, DatabaseHandle, readFileBytes, writeFileBytes } from "../../host";
import { DATABASE_URL, withDatabase } from "../../shared/database";
import { checkpointCompleted, isMissingFileError, type CheckpointRow } from "./backupRules";

// The database file of the SQL service, named relative to its folder, and the write-ahead log
// SQLite keeps beside it while connections are open.
const databaseFile = "quelna_production.db";
const logFile = `${databaseFile}-wal`;
const inDatabaseFolder = { baseDir: BaseFolder.AppData };

// Folds every frame of the write-ahead log into the main file and empties the log, so that
// the main file alone holds every committed transaction.
const FOLD_LOG_INTO_DATABASE = "PRAGMA wal_checkpoint(TRUNCATE)";

async function foldLogIntoDatabase(db: DatabaseHandle): Promise<void> {
  const rows = await db.select<CheckpointRow>(FOLD_LOG_INTO_DATABASE);
  if (!checkpointCompleted(rows)) {
    throw new Error(`the write-ahead log could not be folded into the database: ${JSON.stringify(rows)}`);
  }
}

// The whole database as one consistent file. The caller keeps the page from writing between
// the checkpoint and the read.
export async function readCompleteDatabase(): Promise<Uint8Array> {
  await withDatabase(foldLogIntoDatabase);
  return readFileBytes(databaseFile, inDatabaseFolder);
}

// A log still lying beside the database would be applied to whatever file takes its place.
async function ensureNoLogRemains(): Promise<void> {
  let log: Uint8Array;
  try {
    log = await readFileBytes(logFile, inDatabaseFolder);
  } catch (error) {
    if (isMissingFileError(error)) return;
    throw error;
  }
  if (log.length > 0) throw new Error(`a write-ahead log of ${log.length} bytes remains beside the database`);
}

// Puts the bytes in place of the database file. Every pool is closed first: closing the last
// connection folds the log into the old file and removes it, so nothing of the old database
// can be mixed into the new one. The host writes the file whole or not at all.
export async function replaceDatabase(bytes: Uint8Array): Promise<void> {
  // Without a name the host closes every pool it holds, whatever text opened it.
  await DatabaseHandle.get(DATABASE_URL).close();
  await ensureNoLogRemains();
  await writeFileBytes(databaseFile, bytes, inDatabaseFolder);
}
