// One program per data folder: a second start on the folder of a running program opens no
// window on its database, says why and ends; the first goes on; and a program that was killed
// keeps no later start out.

import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { launchApp, programProcesses, removeRunFolder, startBeside } from "./harness.mjs";
import { signIn } from "./session.mjs";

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
