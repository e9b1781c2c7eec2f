import type { DialogFilter } from "../../host";
import { todayIsoDate } from "../../shared/format";

// Both dialogs offer database files only; a name typed without an extension gets ".db".
export const databaseFileFilters: DialogFilter[] = [{ name: "Database Files", extensions: ["db"] }];

// The name the save dialog offers: the date is the UTC one, so just after local midnight east
// of Greenwich it is still the previous day.
export function defaultBackupName(now: Date = new Date()): string {
  return `TarvoComputer_Backup_${todayIsoDate(now)}.db`;
}

// "SQLite format 3" and a zero byte: how every SQLite 3 database file begins.
const sqliteMagic = [...new TextEncoder().encode("SQLite format 3"), 0];
const headerLength = 100;

// The page size stands big-endian at offset 16: a power of two from 512 to 32768, or 1 for
// 65536. A file with the magic text but no such size is no database either.
function pageSizeOf(bytes: Uint8Array): number {
  const stored = (bytes[16] << 8) | bytes[17];
  return stored === 1 ? 65536 : stored;
}

function isPageSize(size: number): boolean {
  return size >= 512 && size <= 65536 && (size & (size - 1)) === 0;
}

// Whether the bytes can be an SQLite 3 database at all. A restore writes nothing else over
// the database file: the check costs nothing and keeps a wrong pick from losing every record.
export function isSqliteDatabase(bytes: Uint8Array): boolean {
  if (bytes.length < headerLength) return false;
  if (!sqliteMagic.every((byte, index) => bytes[index] === byte)) return false;
  return isPageSize(pageSizeOf(bytes));
}

// The answer of "PRAGMA wal_checkpoint(TRUNCATE)": busy is 0 only when every frame of the log
// went into the main file and the log was emptied. Anything else leaves recent transactions
// outside the file a backup copies.
export type CheckpointRow = { busy?: unknown; log?: unknown; checkpointed?: unknown };

export function checkpointCompleted(rows: readonly CheckpointRow[]): boolean {
  return rows.length === 1 && rows[0].busy === 0;
}

// The host's text for a file that is not there ends in the system's "(os error 2)", ENOENT.
export function isMissingFileError(error: unknown): boolean {
  return /\(os error 2\)$/.test(String(error));
}

// The name under which a restore keeps the database it replaces, beside it in the data folder:
// the UTC date and time to the second, with dashes for the colons that some file systems refuse.
export function beforeRestoreName(now: Date = new Date()): string {
  const stamp = now.toISOString().slice(0, 19).replaceAll(":", "-");
  return `quelna_production.before-restore-${stamp}Z.db`;
}

// The host's reason for a file without a database's first bytes, which the page tells at once.
export const notADatabaseReason = "The file is not a database.";

// Why a restore leaves the database alone while another program has it open.
export const databaseInUseReason = "The database is open in another program: close that program and try again.";

// The short reason for the user in the host's refusal of a file: its first line, a sentence
// about the file. Any other failure (a refused command, say) has none to show.
export function refusalReason(hostText: unknown): string | null {
  const firstLine = String(hostText).split("\n", 1)[0];
  return /^The file [^\n]*\.$/.test(firstLine) ? firstLine : null;
}

// The message of a failed restore: the fixed text, and the reason on a line of its own.
export function restoreFailedMessage(reason: string | null): string {
  const failed = "❌ Failed to restore database.";
  return reason ? `${failed}\n${reason}` : failed;
}
