import { describe, expect, test } from "vitest";
import {
  beforeRestoreName,
  checkpointCompleted,
  defaultBackupName,
  isMissingFileError,
  isSqliteDatabase,
  refusalReason,
  restoreFailedMessage,
} from "./backupRules";

function header(pageSize: [number, number], length = 4096): Uint8Array {
  const bytes = new Uint8Array(length);
  bytes.set(new TextEncoder().encode("SQLite format 3\0"));
  bytes[16] = pageSize[0];
  bytes[17] = pageSize[1];
  return bytes;
}

describe("defaultBackupName", () => {
  test.each([
    ["2026-03-14T12:00:00Z", "TarvoComputer_Backup_2026-03-14.db"],
    // 00:30 on 15 March in India is still 14 March in UTC.
    ["2026-03-15T00:30:00+05:30", "TarvoComputer_Backup_2026-03-14.db"],
    // 20:00 on 14 March in New York is already 15 March in UTC.
    ["2026-03-14T20:00:00-04:00", "TarvoComputer_Backup_2026-03-15.db"],
  ])("%s is offered as %s", (instant, name) => {
    expect(defaultBackupName(new Date(instant))).toBe(name);
  });
});

describe("isSqliteDatabase", () => {
  const text = (value: string) => new TextEncoder().encode(value.padEnd(200, " "));
  test.each([
    ["a database with 4096-byte pages", header([0x10, 0x00]), true],
    ["a database with 512-byte pages", header([0x02, 0x00]), true],
    ["a database with 65536-byte pages", header([0x00, 0x01]), true],
    ["a text file", text("not a database"), false],
    ["an empty file", new Uint8Array(0), false],
    ["the magic text without its zero byte", text("SQLite format 3 and more"), false],
    ["the magic text in other letter case", text("sqlite format 3"), false],
    ["the magic text alone, no header after it", header([0x10, 0x00], 16), false],
    ["a header cut short", header([0x10, 0x00], 99), false],
    ["a page size that is no power of two", header([0x10, 0x01]), false],
    ["a page size below 512", header([0x01, 0x00]), false],
    ["a page size of zero", header([0x00, 0x00]), false],
  ])("%s: %s", (_name, bytes, expected) => {
    expect(isSqliteDatabase(bytes)).toBe(expected);
  });
});

describe("checkpointCompleted", () => {
  test.each([
    ["every frame folded in", [{ busy: 0, log: 0, checkpointed: 0 }], true],
    ["a database without a log", [{ busy: 0, log: -1, checkpointed: -1 }], true],
    ["a reader kept the log busy", [{ busy: 1, log: 12, checkpointed: 7 }], false],
    ["no answer row", [], false],
    ["busy as text", [{ busy: "0", log: 0, checkpointed: 0 }], false],
  ])("%s", (_name, rows, expected) => {
    expect(checkpointCompleted(rows)).toBe(expected);
  });
});

test("only a missing file counts as no log beside the database", () => {
  expect(isMissingFileError("failed to open file at path: /d/quelna_production.db-wal with error: No such file or directory (os error 2)")).toBe(true);
  expect(isMissingFileError("failed to open file at path: /d/x with error: Permission denied (os error 13)")).toBe(false);
  expect(isMissingFileError("forbidden path: /d/x")).toBe(false);
});

describe("beforeRestoreName", () => {
  test.each([
    ["2026-12-17T09:30:00Z", "quelna_production.before-restore-2026-12-17T09-30-00Z.db"],
    // The UTC time, whatever the local zone: 03:00 in India is the evening before in UTC.
    ["2026-12-18T03:00:05.999+05:30", "quelna_production.before-restore-2026-12-17T21-30-05Z.db"],
    ["2027-01-01T00:00:00.000Z", "quelna_production.before-restore-2027-01-01T00-00-00Z.db"],
  ])("%s is kept as %s", (instant, name) => {
    expect(beforeRestoreName(new Date(instant))).toBe(name);
  });
});

describe("the message of a refused restore", () => {
  test.each([
    ["The file is damaged.\nSQLite's integrity check found: Page 4: btreeInitPage() returns error code 11;", "The file is damaged."],
    ["The file is not a backup of this program.\nit holds the trigger one_rupee, which this program does not make", "The file is not a backup of this program."],
    ["The file is not a database.\nfile is not a database (code 26)", "The file is not a database."],
    // Failures that say nothing about the file have no reason to show.
    ["Command plugin:sql|check_backup not allowed by ACL", null],
    ["failed to open file at path: /home/a/b.db with error: Permission denied (os error 13)", null],
    ["The file is fine, but\nno sentence", null],
    [new Error("The file is damaged.\nx"), null],
  ])("%s", (hostText, reason) => {
    expect(refusalReason(hostText)).toBe(reason);
  });

  test("the fixed text stands alone or with the reason on its own line", () => {
    expect(restoreFailedMessage(null)).toBe("❌ Failed to restore database.");
    expect(restoreFailedMessage("The file is damaged.")).toBe("❌ Failed to restore database.\nThe file is damaged.");
  });
});
