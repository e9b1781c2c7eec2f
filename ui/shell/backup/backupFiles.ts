import { BaseFolder, DatabaseHandle, checkDatabaseBackup, readFileBytes, writeFileBytes } from "../../host";
import { DATABASE_URL, withDatabase } from "../../shared/database";
import {
  checkpointCompleted,
  databaseInUseReason,
  isMissingFileError,
  isSqliteDatabase,
  notADatabaseReason,
  refusalReason,
  type CheckpointRow,
} from "./backupRules";

// The database file of the SQL service, named relative to its folder, and the write-ahead log
// and its index that SQLite keeps beside it while connections are open.
const databaseFile = "quelna_production.db";
const logFile = `${databaseFile}-wal`;
const logIndexFile = `${databaseFile}-shm`;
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

async function isPresent(file: string): Promise<boolean> {
  try {
    await readFileBytes(file, inDatabaseFolder);
    return true;
  } catch (error) {
    if (isMissingFileError(error)) return false;
    throw error;
  }
}

// Once every connection of this program is closed, a log or its index still beside the
// database belongs to a connection of another program (the last connection to close removes
// both). That program would go on writing frames to the log, an empty one too, and they would
// be applied to whatever file takes the database's place: the restore leaves it alone.
async function ensureNoOtherConnection(): Promise<void> {
  for (const companion of [logFile, logIndexFile]) {
    if (await isPresent(companion)) {
      throw new BackupRefused(databaseInUseReason, `${databaseInUseReason}
${companion} remains beside the database`);
    }
  }
}

// A file the restore will not put in place of the database, with the short reason for the user
// (or none) and the whole account for the console.
export class BackupRefused extends Error {
  readonly reason: string | null;

  constructor(reason: string | null, account: string) {
    super(account);
    this.name = "BackupRefused";
    this.reason = reason;
  }
}

// Refuses, before anything is touched, bytes that are not a whole and sound database of this
// program: the host checks a copy of them; a file without a database's first bytes does not
// need the trip.
export async function checkBackup(bytes: Uint8Array): Promise<void> {
  if (!isSqliteDatabase(bytes)) {
    throw new BackupRefused(notADatabaseReason, `${notADatabaseReason}\nit does not begin as an SQLite database does`);
  }
  try {
    await checkDatabaseBackup(bytes);
  } catch (error) {
    throw new BackupRefused(refusalReason(error), String(error));
  }
}

// Puts the bytes in place of the database file, keeping the database as it stood under
// `keptAs` beside it. Every pool is closed first, and with them every connection of the
// program (a load closes the pool it replaces before it answers): closing the last connection
// folds the log into the old file and removes it, so the kept copy is the whole database and
// nothing of it can be mixed into the new one; while another program has the database open,
// the restore leaves it alone. The host writes each file whole or not at all, and the copy
// never over another: should it not be written, the database is not replaced.
export async function replaceDatabase(bytes: Uint8Array, keptAs: string): Promise<void> {
  // Folded first as the export does, so a reader that keeps the log busy stops the restore
  // before any pool is closed.
  await withDatabase(foldLogIntoDatabase);
  // Without a name the host closes every pool it holds, whatever text opened it.
  await DatabaseHandle.get(DATABASE_URL).close();
  await ensureNoOtherConnection();
  const current = await readFileBytes(databaseFile, inDatabaseFolder);
  await writeFileBytes(keptAs, current, { ...inDatabaseFolder, createNew: true, mode: 0o600 });
  await writeFileBytes(databaseFile, bytes, inDatabaseFolder);
}
