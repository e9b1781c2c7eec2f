// Backup and restore in the real program: an export that holds every committed transaction,
// a restore that brings back exactly that data after a restart and keeps the replaced database
// beside it, the refusal of a file that is no sound backup of this program, the silent cancels,
// the restart-required state and the Admin-only menu entry.

import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { launchApp, removeRunFolder, repoRoot } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { consoleEntries, dialogSteps, logout, openView, pageNavigation, pageSettled, recordConsole, signIn, xpathText } from "./session.mjs";

// A statement of the page's own text of CREATE statements, as the views run it.
function pageTableStatement(name) {
  const text = readFileSync(join(repoRoot, "ui/shared/tables/pageTables.sql"), "utf8");
  const statement = new RegExp(`CREATE TABLE IF NOT EXISTS ${name} \\([^;]*\\)`).exec(text);
  if (!statement) throw new Error(`no statement creates ${name}`);
  return statement[0];
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const restoreQuestion =
  "⚠️ DANGER ZONE: This will OVERWRITE all your current application data. Are you absolutely sure you want to proceed?";
const restoreDone = "✅ Restore complete! Please completely close and restart the application for changes to take effect.";
const databaseFilters = [{ name: "Database Files", extensions: ["db"] }];

// ---- driving the page ----------------------------------------------------------------------

async function openBackups(app) {
  await openView(app, "Database Backups", "Administration");
  await app.driver.wait(until.elementLocated(By.css(".backup-panel")), 10000);
}

async function press(app, action) {
  await app.driver.findElement(By.css(`[data-backup-action="${action}"]`)).click();
}

async function buttonsEnabled(app) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll("[data-backup-action]")].map((button) => !button.disabled);`,
  );
}

// ---- the database outside the program ------------------------------------------------------

function sqlite(path, script) {
  return execFileSync("sqlite3", ["-json", path], { input: script, encoding: "utf8" });
}

function sqliteRows(path, query) {
  const text = sqlite(path, query).trim();
  return text === "" ? [] : JSON.parse(text);
}

// Reads a database file as it stands, without letting sqlite3 leave a log beside it.
function rowsOfCopy(file, query) {
  const folder = mkdtempSync(join(tmpdir(), "qvx-backup-copy-"));
  try {
    const copy = join(folder, "copy.db");
    copyFileSync(file, copy);
    return sqliteRows(copy, query);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const studentsQuery = "SELECT id, full_name, course, total_fee, sync_status FROM students ORDER BY id";
const feesQuery = "SELECT receipt_no, student_id, amount, payment_mode FROM fees ORDER BY receipt_no";

async function addStudent(app, name, fee) {
  const [, id] = await app.sql(
    "INSERT INTO students (full_name, contact_number, course, admission_date, total_fee, sync_status) VALUES ($1, '9876543210', 'Tally', '2026-01-10', $2, 'pending')",
    [name, fee],
  );
  return id;
}

async function addPayment(app, studentId, amount) {
  await app.sql("INSERT INTO fees (student_id, amount, payment_mode, payment_date) VALUES ($1, $2, 'UPI', '2026-02-01T10:00:00Z')", [
    studentId,
    amount,
  ]);
}

function fileSize(path) {
  return existsSync(path) ? statSync(path).size : null;
}

// The copies a restore kept of the database it replaced, by name.
function keptCopies(paths) {
  return readdirSync(paths.appData).filter((name) => name.includes("before-restore"));
}

// Runs a restore from the panel through its question and file dialog; answers the message it ends with.
async function restoreFrom(app, dialogs, file) {
  await press(app, "restore");
  assert.equal((await dialogs.next("message", "Ok")).message, restoreQuestion);
  await dialogs.next("open", file);
  return (await dialogs.next("message", "Ok")).message;
}

// ---- the tests -----------------------------------------------------------------------------

test("an export holds the transactions still in the log, its restore brings back exactly that data after a restart, and the database it replaced is kept in a copy whose restore undoes it", async () => {
  const app = await launchApp({ keepFolder: true });
  const { paths } = app;
  const backupFolder = join(paths.home, "Backups");
  const backupFile = join(backupFolder, "institute.db");
  mkdirSync(backupFolder, { recursive: true });
  let again;
  let firstRunning = true;
  try {
    await signIn(app);
    const first = await addStudent(app, "Asha Verma", 12000);
    await addPayment(app, first, 5000);
    // Committed just before the export: these are still in the log, not in the main file.
    const last = await addStudent(app, "Bilal Khan", 9000);
    await addPayment(app, last, 2500);
    await app.sql("UPDATE students SET course = 'DCA' WHERE id = $1", [first]);
    assert.ok(fileSize(`${paths.database}-wal`) > 0, "the last transactions are in the log");
    const students = await app.select(studentsQuery);
    const fees = await app.select(feesQuery);
    assert.equal(students.length, 2);

    await openBackups(app);
    const dialogs = dialogSteps(app);
    await press(app, "export");
    const save = await dialogs.next("save", backupFile);
    assert.equal(save.title, "Save Database Backup");
    assert.equal(save.defaultPath, `TarvoComputer_Backup_${new Date().toISOString().slice(0, 10)}.db`);
    assert.deepEqual(save.filters, databaseFilters);
    assert.equal((await dialogs.next("message", "Ok")).message, "✅ Backup saved successfully!");
    // The checkpoint went through the SQL service and emptied the log.
    assert.equal(fileSize(`${paths.database}-wal`), 0);

    const backupBytes = readFileSync(backupFile);
    assert.equal(backupBytes.subarray(0, 16).toString("latin1"), "SQLite format 3\0");
    assert.deepEqual(rowsOfCopy(backupFile, "PRAGMA integrity_check;"), [{ integrity_check: "ok" }]);
    assert.deepEqual(rowsOfCopy(backupFile, `${studentsQuery};`), students);
    assert.deepEqual(rowsOfCopy(backupFile, `${feesQuery};`), fees);

    // Changes after the export, which the restore must undo.
    const later = await addStudent(app, "Chitra Rao", 15000);
    await addPayment(app, later, 7000);
    await app.sql("DELETE FROM fees WHERE student_id = $1", [first]);
    await app.sql("UPDATE students SET total_fee = 1 WHERE id = $1", [last]);
    // A table a view makes after the export, made as the view makes it.
    await app.sql(pageTableStatement("erp_labs"));
    const changedStudents = await app.select(studentsQuery);
    const changedFees = await app.select(feesQuery);
    assert.notDeepEqual(changedStudents, students);
    assert.deepEqual(keptCopies(paths), []);
    const restoreStarted = new Date();

    await press(app, "restore");
    const question = await dialogs.next("message", "Ok");
    assert.equal(question.message, restoreQuestion);
    assert.deepEqual(question.buttons.map((button) => button.answer), ["Ok", "Cancel"]);
    const open = await dialogs.next("open", backupFile);
    assert.equal(open.title, "Select Backup File");
    assert.deepEqual(open.filters, databaseFilters);
    assert.equal(open.multiple, false);
    assert.equal(open.directory, false);
    assert.equal((await dialogs.next("message", "Ok")).message, restoreDone);

    // The restart-required state: no session, no view, and nothing touches the new file.
    const screen = await app.driver.wait(until.elementLocated(By.css("[data-restart-required]")), 10000);
    assert.match(await screen.getText(), /start it again/);
    await app.screenshot("backup-restart-required");
    await pageSettled(app);
    const shown = await app.driver.executeScript(
      `return [".sidebar", ".dashboard-view", "#login-username"].filter((css) => document.querySelector(css));`,
    );
    assert.deepEqual(shown, []);
    assert.ok(readFileSync(paths.database).equals(backupBytes), "the database file is the backup, byte for byte");
    assert.equal(existsSync(`${paths.database}-wal`), false, "no log of the replaced database remains");
    assert.equal(existsSync(`${paths.database}-shm`), false, "nothing opened the new file");
    assert.equal(statSync(paths.database).mode & 0o777, 0o600, "the database stays private");

    // The database as it stood before the restore, log and all, kept beside it under the time.
    const kept = keptCopies(paths);
    assert.equal(kept.length, 1, `one copy kept: ${kept}`);
    const match = /^quelna_production\.before-restore-(\d{4}-\d\d-\d\dT\d\d)-(\d\d)-(\d\d)Z\.db$/.exec(kept[0]);
    assert.ok(match, kept[0]);
    const keptAt = Date.parse(`${match[1]}:${match[2]}:${match[3]}Z`);
    assert.ok(keptAt >= Math.floor(restoreStarted.getTime() / 1000) * 1000 && keptAt <= Date.now(), `${kept[0]} names the time of the restore`);
    const keptFile = join(paths.appData, kept[0]);
    assert.equal(statSync(keptFile).mode & 0o777, 0o600, "the kept copy is private");
    assert.deepEqual(rowsOfCopy(keptFile, "PRAGMA integrity_check;"), [{ integrity_check: "ok" }]);
    assert.deepEqual(rowsOfCopy(keptFile, `${studentsQuery};`), changedStudents);
    assert.deepEqual(rowsOfCopy(keptFile, `${feesQuery};`), changedFees);
    assert.deepEqual(rowsOfCopy(keptFile, "SELECT name FROM sqlite_master WHERE name = 'erp_labs';"), [{ name: "erp_labs" }]);
    firstRunning = false;
    assert.equal(await app.quit(), 0);

    again = await launchApp({ root: paths.root });
    await signIn(again);
    assert.deepEqual(await again.select(studentsQuery), students);
    assert.deepEqual(await again.select(feesQuery), fees);
    assert.deepEqual(await again.select("SELECT name FROM sqlite_master WHERE name = 'erp_labs'"), []);

    // The wrong backup, say: restoring the kept copy brings back what the restore replaced.
    await openBackups(again);
    assert.equal(await restoreFrom(again, dialogSteps(again), keptFile), restoreDone);
    assert.equal(keptCopies(paths).length, 2, "the first copy stays, and the undone restore's database is kept too");
    assert.ok(existsSync(keptFile));
    assert.equal(await again.quit(), 0);
    again = await launchApp({ root: paths.root });
    await signIn(again);
    assert.deepEqual(await again.select(studentsQuery), changedStudents);
    assert.deepEqual(await again.select(feesQuery), changedFees);
    assert.equal(await again.quit(), 0);
    again = undefined;

    assert.deepEqual(sqliteRows(paths.database, "PRAGMA integrity_check;"), [{ integrity_check: "ok" }]);
    assert.deepEqual(sqliteRows(paths.database, `${studentsQuery};`), changedStudents);
    assert.deepEqual(sqliteRows(paths.database, `${feesQuery};`), changedFees);
  } finally {
    if (firstRunning) await app.quit();
    if (again) await again.quit();
    removeRunFolder(paths.root);
  }
});

// Names as the staff type them, one of 60 letters.
const longName = "Venkatalakshmi Subramaniam Ramachandran Iyer Parthasarathy N";
const staffNames = ["अनन्या शर्मा", "தமிழ்செல்வி முருகன்", "অরিন্দম বন্দ্যোপাধ্যায়", longName];

test("a cut backup, another program's database, an export with triggers, one with an index redefined or a key counter at its end, and a text file are refused, and the database, its students and the page stay as they were", async () => {
  assert.equal(longName.length, 60);
  const app = await launchApp();
  try {
    await recordConsole(app);
    await signIn(app);
    for (const [index, name] of staffNames.entries()) {
      const id = await addStudent(app, name, 11000 + index);
      await addPayment(app, id, 3000 + index);
    }
    // Photos make the file long enough that a cut loses whole tables.
    await app.sql("UPDATE students SET photo = 'data:image/jpeg;base64,' || hex(randomblob(20000))");
    const students = await app.select(studentsQuery);
    const fees = await app.select(feesQuery);

    await openBackups(app);
    const dialogs = dialogSteps(app);
    const exported = join(app.paths.home, "export.db");
    await press(app, "export");
    await dialogs.next("save", exported);
    assert.equal((await dialogs.next("message", "Ok")).message, "✅ Backup saved successfully!");
    const exportBytes = readFileSync(exported);

    const cut = join(app.paths.home, "cut.db");
    writeFileSync(cut, exportBytes.subarray(0, Math.floor(exportBytes.length * 0.4)));
    const recipes = join(app.paths.home, "recipes.db");
    sqlite(recipes, "CREATE TABLE recipes (id INTEGER PRIMARY KEY, title TEXT); INSERT INTO recipes (title) VALUES ('Dal');");
    const triggered = join(app.paths.home, "triggered.db");
    copyFileSync(exported, triggered);
    sqlite(
      triggered,
      `CREATE TRIGGER one_rupee AFTER INSERT ON fees BEGIN UPDATE fees SET amount = 1 WHERE receipt_no = NEW.receipt_no; END;
       CREATE TRIGGER gone AFTER INSERT ON students BEGIN DELETE FROM students WHERE id = NEW.id; END;`,
    );
    assert.deepEqual(rowsOfCopy(triggered, "PRAGMA integrity_check;"), [{ integrity_check: "ok" }], "a sound file but for its triggers");
    // Sound files of the right tables, one defined to do something else, one whose next payment
    // has no key left.
    const redefined = join(app.paths.home, "redefined.db");
    copyFileSync(exported, redefined);
    sqlite(redefined, "DROP INDEX idx_fees_student; CREATE UNIQUE INDEX idx_fees_student ON fees(student_id);");
    const counted = join(app.paths.home, "counted.db");
    copyFileSync(exported, counted);
    sqlite(counted, "UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'fees';");
    const text = join(app.paths.home, "notes.db");
    writeFileSync(text, "SQLite format 3 is what this file claims, but it is only text.\n".repeat(40));

    const refusals = [
      [cut, "The file is damaged.", /malformed|integrity/],
      [recipes, "The file is not a backup of this program.", /table recipes/],
      [triggered, "The file is not a backup of this program.", /trigger one_rupee/],
      [redefined, "The file is not a backup of this program.", /index idx_fees_student is not defined/],
      [counted, "The file is not a backup of this program.", /counter of the keys of fees/],
      [text, "The file is not a database.", /not .*database/],
    ];
    for (const [file, reason, detail] of refusals) {
      const before = (await consoleEntries(app)).length;
      assert.equal(await restoreFrom(app, dialogs, file), `❌ Failed to restore database.\n${reason}`, file);
      const logged = (await consoleEntries(app)).slice(before).filter((entry) => entry.args[0] === "Restore Error:");
      assert.equal(logged.length, 1, `${file}: ${JSON.stringify(logged)}`);
      assert.match(logged[0].args[1], detail);

      await app.driver.wait(async () => (await buttonsEnabled(app)).every(Boolean), 5000, "the buttons come back");
      assert.deepEqual(await app.driver.findElements(By.css("[data-restart-required]")), [], file);
      assert.ok(await app.driver.findElement(By.css(".sidebar")).isDisplayed(), "the session goes on");
      assert.deepEqual(keptCopies(app.paths), [], "nothing was replaced, so nothing is kept");
      // The database outside the program, as another reader sees it now.
      assert.deepEqual(sqliteRows(app.paths.database, "PRAGMA integrity_check;"), [{ integrity_check: "ok" }]);
      assert.deepEqual(sqliteRows(app.paths.database, `${studentsQuery};`), students);
      assert.deepEqual(await app.select(feesQuery), fees);
    }

    // The session goes on as before, and nothing of the refused files runs in it.
    const id = await addStudent(app, "Esha Patel", 8000);
    await addPayment(app, id, 4500);
    assert.equal((await app.select(studentsQuery)).length, staffNames.length + 1);
    assert.deepEqual(await app.select("SELECT amount FROM fees WHERE student_id = $1", [id]), [{ amount: 4500 }]);
    assert.deepEqual(await app.select("SELECT name FROM sqlite_master WHERE type IN ('trigger', 'view')"), []);
  } finally {
    await app.quit();
  }
});

test("a backup that holds every table the views make, and a course catalogue moved aside, is restored", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    const { allNavEntries } = await pageNavigation();
    for (const entry of allNavEntries.filter((candidate) => candidate.roles.includes("Admin"))) {
      await openView(app, entry.viewKey);
    }
    // An older run's course catalogue of the wrong shape, moved aside by the course page.
    await app.sql("ALTER TABLE courses RENAME TO old_courses_archive_1765962000000");
    await app.sql("CREATE TABLE courses (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT UNIQUE NOT NULL, category TEXT NOT NULL, duration TEXT NOT NULL, fees REAL NOT NULL)");
    const tables = (await app.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name")).map((row) => row.name);
    // The views made their own tables: the restore below takes a file with all of them.
    for (const table of ["erp_users", "staff", "erp_tasks", "attendance", "erp_syllabus_tracker", "erp_exams", "erp_inventory", "erp_labs"]) {
      assert.ok(tables.includes(table), `${table} in ${tables}`);
    }

    await openBackups(app);
    const dialogs = dialogSteps(app);
    const exported = join(app.paths.home, "every-table.db");
    await press(app, "export");
    await dialogs.next("save", exported);
    assert.equal((await dialogs.next("message", "Ok")).message, "✅ Backup saved successfully!");
    assert.equal(await restoreFrom(app, dialogs, exported), restoreDone);
    await app.driver.wait(until.elementLocated(By.css("[data-restart-required]")), 10000);
    assert.deepEqual(rowsOfCopy(app.paths.database, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name;").map((row) => row.name), tables);
  } finally {
    await app.quit();
  }
});

test("an export whose checkpoint another reader keeps busy fails and writes no backup", async () => {
  const app = await launchApp();
  let reader;
  try {
    await signIn(app);
    await addStudent(app, "Farhan Ali", 10000);
    await addStudent(app, "Gita Sen", 10500);
    assert.ok(fileSize(`${app.paths.database}-wal`) > 0);

    // Another program reads inside a transaction: the log cannot be emptied while it does.
    reader = spawn("sqlite3", [app.paths.database], { stdio: ["pipe", "pipe", "pipe"] });
    let output = "";
    reader.stdout.on("data", (chunk) => (output += chunk));
    reader.stdin.write("BEGIN;\nSELECT count(*) FROM students;\n.print reading\n");
    for (let waited = 0; !output.includes("reading"); waited += 50) {
      if (waited > 5000) throw new Error("the reader did not start");
      await sleep(50);
    }

    await openBackups(app);
    const dialogs = dialogSteps(app);
    const target = join(app.paths.home, "busy.db");
    await press(app, "export");
    await dialogs.next("save", target);
    assert.equal((await dialogs.next("message", "Ok")).message, "❌ Failed to backup database.");
    assert.equal(existsSync(target), false);

    reader.stdin.end("COMMIT;\n.quit\n");
    await new Promise((done) => reader.on("exit", done));
    reader = undefined;
    await press(app, "export");
    await dialogs.next("save", target);
    assert.equal((await dialogs.next("message", "Ok")).message, "✅ Backup saved successfully!");
    assert.equal(rowsOfCopy(target, "SELECT count(*) AS n FROM students;")[0].n, 2);
  } finally {
    if (reader) reader.kill();
    await app.quit();
  }
});

test("cancelling says nothing and opens nothing more, the buttons wait while a dialog of either is open, and a teacher has no backup entry", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openBackups(app);
    const card = await app.driver.findElement(By.css(".backup-panel"));
    assert.match(await card.getText(), /System Backup & Restore/);
    assert.match(await card.getText(), /Restoring will permanently replace your current data with the selected backup file\./);
    await checkViewFits(app, "backup");
    const dialogs = dialogSteps(app);

    // Cancel at the question: no file dialog opens. While the question waits, neither button
    // can start a second restore or an export.
    await press(app, "restore");
    await dialogs.waiting("message");
    assert.deepEqual(await buttonsEnabled(app), [false, false]);
    assert.equal((await dialogs.next("message", "Cancel")).message, restoreQuestion);
    await dialogs.none("no dialog after Cancel at the question");

    // A cancelled open dialog shows nothing; while it is open the buttons wait too.
    await press(app, "restore");
    await dialogs.next("message", "Ok");
    await dialogs.waiting("open");
    assert.deepEqual(await buttonsEnabled(app), [false, false]);
    await dialogs.next("open", null);
    await dialogs.none("nothing after a cancelled open dialog");
    assert.deepEqual(await buttonsEnabled(app), [true, true]);

    // A cancelled save dialog shows nothing; while it is open neither button can start more.
    await press(app, "export");
    await dialogs.waiting("save");
    assert.deepEqual(await buttonsEnabled(app), [false, false]);
    await dialogs.next("save", null);
    await dialogs.none("nothing after a cancelled save dialog");
    assert.deepEqual(await buttonsEnabled(app), [true, true]);

    await app.sql("INSERT INTO erp_users (username, password, staff_name, role) VALUES ('teacher1', 'chalk', 'Meena Iyer', 'Teacher')");
    await logout(app);
    await signIn(app, "teacher1", "chalk");
    const section = await app.driver.findElement(By.css('.nav-section[data-section="Administration"]'));
    if ((await section.getAttribute("data-open")) !== "true") await section.findElement(By.css(".nav-section-header")).click();
    const entries = await app.driver.findElements(By.xpath(`//nav//button[normalize-space(.)=${xpathText("Database Backups")}]`));
    assert.deepEqual(entries, []);
    const directory = await app.driver.findElements(By.xpath(`//nav//button[normalize-space(.)=${xpathText("Student Directory")}]`));
    assert.equal(directory.length, 1, "the teacher's menu is drawn");
  } finally {
    await app.quit();
  }
});
