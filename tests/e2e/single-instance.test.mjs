// One program per data folder: a second start on the folder of a running program opens no
// window on its database, says why and ends; the first goes on; and a program that was killed
// keeps no later start out.

import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { launchApp, programProcesses, removeRunFolder, startBeside } from "./harness.mjs";
import { dialogSteps, openView, signIn } from "./session.mjs";

const alreadyOpen = (appData) =>
  `tarvo-computer-app is already open on the data folder ${appData}, and only one program at a time may use its ` +
  "database. Use the window that is open, or close it and start again.";

async function addExpense(app, remarks) {
  await app.sql("INSERT INTO expenses (amount, category, date, remarks) VALUES ($1, 'Tea', '2026-03-01', $2)", [120, remarks]);
}

const expenseRemarks = async (app) => (await app.select("SELECT remarks FROM expenses ORDER BY id")).map((row) => row.remarks);

test("a second start on the data folder of a running program ends with 101 and its message, touches no database, and the first goes on", async () => {
  const app = await launchApp();
  try {
    const { appData, database } = app.paths;
    // Before anything has opened the database: the second start must not create it either.
    const before = await startBeside(app);
    assert.equal(before.status, 101, before.stderr);
    assert.ok(before.stderr.includes(alreadyOpen(appData)), before.stderr);
    assert.equal(existsSync(database), false, "the second start made no database");

    const boxes = app.dialogs.requests().filter(({ kind }) => kind === "message");
    assert.deepEqual(boxes, [
      { kind: "message", title: "tarvo-computer-app", message: alreadyOpen(appData), level: "warning", buttons: [{ answer: "Ok", label: "OK" }] },
    ]);

    await signIn(app);
    await addExpense(app, "before the second start");
    const files = () => ["", "-wal", "-shm"].map((suffix) => existsSync(database + suffix) && readFileSync(database + suffix));
    const held = files();
    const again = await startBeside(app);
    assert.equal(again.status, 101, again.stderr);
    assert.deepEqual(files(), held, "the second start left the database and its log as they were");

    // The first program still works on its database.
    await addExpense(app, "after the second start");
    assert.deepEqual(await expenseRemarks(app), ["before the second start", "after the second start"]);
  } finally {
    await app.quit();
  }
});

async function waitFor(condition, timeoutMs, what) {
  const started = Date.now();
  while (!condition()) {
    if (Date.now() - started > timeoutMs) throw new Error(`${what} did not come within ${timeoutMs} ms`);
    await new Promise((done) => setTimeout(done, 20));
  }
}

// A session bus of the test's own, as a desktop session has one; stopped by its process.
async function startSessionBus() {
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--nopidfile", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const address = await new Promise((done, fail) => {
    let output = "";
    bus.stdout.on("data", (chunk) => {
      output += chunk;
      if (output.includes("\n")) done(output.trim());
    });
    bus.on("exit", (code) => fail(new Error(`dbus-daemon ended with ${code}`)));
  });
  return { address, stop: () => bus.kill() };
}

test("where a session bus exists, a second start brings the running window to the front and ends with 0, asking nothing", async () => {
  const bus = await startSessionBus();
  const app = await launchApp({ attachable: true, env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  try {
    const second = await startBeside(app);
    assert.equal(second.status, 0, second.stderr);
    assert.ok(
      second.stderr.includes(`tarvo-computer-app is already open on the data folder ${app.paths.appData}: its window was brought to the front`),
      second.stderr,
    );
    assert.deepEqual(app.dialogs.requests(), [], "no message box");
    // The running program took the activation: its window was shown.
    await waitFor(() => app.programLog().includes("host: another start on this data folder asked for this window"), 10000, "the activation");
    await signIn(app);
    await addExpense(app, "after the hand-over");
    assert.deepEqual(await expenseRemarks(app), ["after the hand-over"]);
  } finally {
    await app.quit();
    bus.stop();
  }
});

test("the lock of a program killed with SIGKILL lets the next start in, with every row it saved", async () => {
  const first = await launchApp({ keepFolder: true });
  const { root } = first.paths;
  try {
    await signIn(first);
    await addExpense(first, "saved before the kill");
    const { program } = programProcesses(first);
    assert.ok(program, "the program's process was not found");
    process.kill(Number(program.pid), "SIGKILL");
    assert.equal(await first.exitStatus(15000), 128 + 9, "the program was killed");
    await first.quit().catch(() => {});
    assert.ok(existsSync(join(first.paths.appData, "instance.lock")), "the killed program's lock file stays behind");

    const next = await launchApp({ root });
    try {
      await signIn(next);
      assert.deepEqual(await expenseRemarks(next), ["saved before the kill"]);
      // And the program that now runs holds the folder in turn.
      assert.equal((await startBeside(next)).status, 101);
    } finally {
      await next.quit();
    }
  } finally {
    removeRunFolder(root);
  }
});

// ---- a restore beside another program's writes ----------------------------------------------

const restoreQuestion =
  "⚠️ DANGER ZONE: This will OVERWRITE all your current application data. Are you absolutely sure you want to proceed?";
const restoreDone = "✅ Restore complete! Please completely close and restart the application for changes to take effect.";
const restoreRefused = "❌ Failed to restore database.\nThe database is open in another program: close that program and try again.";

const sqlite = (path, script) => execFileSync("sqlite3", [path], { input: script, encoding: "utf8" }).trim();

// A plain sqlite3 process that keeps the database open and inserts a row every few
// milliseconds until it is stopped; `written` counts the inserts it has committed.
async function startWriter(database) {
  const writer = spawn("sqlite3", [database], { stdio: ["pipe", "pipe", "pipe"] });
  let output = "";
  let errors = "";
  writer.stdout.on("data", (chunk) => (output += chunk));
  writer.stderr.on("data", (chunk) => (errors += chunk));
  writer.stdin.write(".timeout 5000\n");
  let sent = 0;
  const insert = () => {
    sent += 1;
    writer.stdin.write(`INSERT INTO expenses (amount, category, date, remarks) VALUES (${sent}, 'Writer', '2026-05-01', 'writer');\n.print committed\n`);
  };
  insert();
  const timer = setInterval(insert, 5);
  const written = () => output.split("committed").length - 1;
  while (written() < 1) await new Promise((done) => setTimeout(done, 10));
  return {
    async stop() {
      clearInterval(timer);
      writer.stdin.end(".quit\n");
      await new Promise((done) => writer.on("exit", done));
      assert.equal(errors, "", "the writer's statements all succeeded");
      assert.equal(written(), sent);
      return sent;
    },
  };
}

async function openBackups(app) {
  await openView(app, "Database Backups", "Administration");
  await app.driver.wait(until.elementLocated(By.css(".backup-panel")), 10000);
}

// Presses a backup button once the panel takes presses again.
async function press(app, action) {
  const button = await app.driver.findElement(By.css(`[data-backup-action="${action}"]`));
  await app.driver.wait(until.elementIsEnabled(button), 10000);
  await button.click();
}

async function restoreFrom(app, dialogs, file) {
  await press(app, "restore");
  assert.equal((await dialogs.next("message", "Ok")).message, restoreQuestion);
  await dialogs.next("open", file);
  return (await dialogs.next("message", "Ok")).message;
}

test("a restore while a plain sqlite3 writer has the database open is refused with its reason, and done whole once it has stopped; the database is sound in every round", async () => {
  const app = await launchApp({ keepFolder: true });
  const { root, database, home } = app.paths;
  const backupFile = join(home, "backup.db");
  mkdirSync(home, { recursive: true });
  try {
    await signIn(app);
    for (const remarks of ["Chalk", "Ink", "Tea"]) await addExpense(app, remarks);
    await openBackups(app);
    const dialogs = dialogSteps(app);
    await press(app, "export");
    await dialogs.next("save", backupFile);
    assert.equal((await dialogs.next("message", "Ok")).message, "✅ Backup saved successfully!");

    let written = 0;
    for (let round = 1; round <= 10; round++) {
      const writer = await startWriter(database);
      const outcome = await restoreFrom(app, dialogs, backupFile);
      written += await writer.stop();
      assert.equal(outcome, restoreRefused, `round ${round}`);
      assert.equal(sqlite(database, "PRAGMA integrity_check;"), "ok", `round ${round}`);
      // Nothing was replaced: every row of the program's and of the writer's is there.
      assert.equal(sqlite(database, "SELECT count(*) FROM expenses WHERE remarks = 'writer';"), String(written), `round ${round}`);
      assert.equal(sqlite(database, "SELECT group_concat(remarks) FROM expenses WHERE remarks != 'writer';"), "Chalk,Ink,Tea");
    }

    // With the writer gone the same restore is done, whole.
    assert.equal(await restoreFrom(app, dialogs, backupFile), restoreDone);
    assert.equal(await app.quit(), 0);
    assert.equal(sqlite(database, "PRAGMA integrity_check;"), "ok");
    assert.equal(sqlite(database, "SELECT group_concat(remarks) FROM expenses;"), "Chalk,Ink,Tea");
  } finally {
    await app.quit().catch(() => {});
    removeRunFolder(root);
  }
});
