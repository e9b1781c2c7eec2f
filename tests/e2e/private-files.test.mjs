// The institute's files are the user's alone in the real program: an exported backup, the files
// the page writes and the web view's folders are created for the user only (a file that exists
// keeps its mode), no write makes an executable file, and a data folder, database or companion
// file of the database planted before the first run stops the start with what to fix, with nothing created through it.

import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmodSync, existsSync, lstatSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, statSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { ensureDisplay, launchApp, pathsOf, removeRunFolder, testEnvironment, testExecutable } from "./harness.mjs";
import { consoleEntries, dialogSteps, openView, recordConsole, replaceText, signIn, waitForBanner } from "./session.mjs";

const modeOf = (path) => statSync(path).mode & 0o7777;
const octal = (mode) => `0${mode.toString(8)}`;

// Every folder and file under `root`, with its mode, links not followed. The web view writes
// there meanwhile: a file gone between the listing and its look-up (a journal closed) is passed.
function entriesUnder(root) {
  const found = [];
  for (const name of readdirSync(root)) {
    const path = join(root, name);
    const info = lstatSync(path, { throwIfNoEntry: false });
    if (info === undefined) continue;
    found.push({ path, mode: info.mode & 0o7777, folder: info.isDirectory() });
    if (info.isDirectory()) found.push(...entriesUnder(path));
  }
  return found;
}

async function exportBackup(app, target) {
  const dialogs = dialogSteps(app);
  await app.driver.findElement(By.css('[data-backup-action="export"]')).click();
  await dialogs.next("save", target);
  assert.equal((await dialogs.next("message", "Ok")).message, "✅ Backup saved successfully!");
}

test("an exported backup, the page's files and the web view's folders are the user's alone, and nothing written is executable", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openView(app, "Database Backups");
    await app.driver.wait(until.elementLocated(By.css(".backup-panel")), 10000);

    const folder = join(app.paths.home, "Backups");
    mkdirSync(folder, { recursive: true, mode: 0o755 });
    const fresh = join(folder, "institute.db");
    await exportBackup(app, fresh);
    assert.equal(octal(modeOf(fresh)), "0600", "a new backup holds every student and the password hashes");

    // A file the user chose that is there already keeps the mode it had.
    const shared = join(folder, "shared.db");
    writeFileSync(shared, "an earlier backup");
    chmodSync(shared, 0o644);
    await exportBackup(app, shared);
    assert.equal(octal(modeOf(shared)), "0644");
    assert.equal(statSync(shared).size, statSync(fresh).size);

    // The data folder, the database and everything the web view keeps.
    assert.equal(octal(modeOf(app.paths.appData)), "0700");
    assert.equal(octal(modeOf(app.paths.database)), "0600");
    await app.driver.executeScript("localStorage.setItem('probe', 'ग्राहक'); indexedDB.open('probe');");
    const state = app.paths.appLocalData;
    await app.driver.wait(() => existsSync(join(state, "webview", "localstorage")), 10000, "the web view kept nothing");
    const kept = [{ path: state, mode: modeOf(state), folder: true }, ...entriesUnder(state)];
    assert.ok(kept.filter((entry) => entry.folder).length >= 3, JSON.stringify(kept));
    const open = kept.filter((entry) => (entry.folder ? entry.mode !== 0o700 : (entry.mode & 0o077) !== 0));
    assert.deepEqual(open.map((entry) => `${octal(entry.mode)} ${entry.path}`), [], "open to other users");

    // A mode asking for an execute, set-id or sticky bit gets the read and write bits alone;
    // the program's mask then keeps them the user's.
    const cases = [
      ["executable.sh", 0o755],
      ["set-id.sh", 0o4777],
      ["owner-only.sh", 0o700],
      ["sticky.sh", 0o1700],
    ];
    for (const [name, mode] of cases) {
      const path = join(app.paths.home, name);
      const answer = await app.invoke("plugin:fs|write_file", { bytes: [35, 33, 47, 98, 105, 110, 47, 115, 104, 10] }, {
        headers: { path: encodeURIComponent(path), options: JSON.stringify({ mode }) },
      });
      assert.deepEqual(answer, { ok: true, value: null }, name);
      assert.equal(octal(modeOf(path)), "0600", name);
    }
  } finally {
    await app.quit();
  }
});

// Starts the test executable on its own (no WebDriver session: it is meant to stop before any
// window) and answers how it ended and what it wrote on standard error.
async function startAlone(root) {
  const env = testEnvironment(root, { DISPLAY: await ensureDisplay() });
  const child = spawn(testExecutable, [], { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const timer = setTimeout(() => child.kill("SIGKILL"), 30000);
  const status = await new Promise((done) => child.on("exit", (code, signal) => done(code ?? signal)));
  clearTimeout(timer);
  return { status, stderr };
}

test("a data folder or database planted before the first run stops the start with what to fix, and nothing is created through it", async () => {
  const cases = [
    {
      name: "a dangling link in place of the database",
      plant: (paths, elsewhere) => {
        mkdirSync(paths.appData, { recursive: true, mode: 0o700 });
        mkdirSync(elsewhere, { mode: 0o777 });
        chmodSync(elsewhere, 0o777);
        symlinkSync(join(elsewhere, "planted.db"), paths.database);
      },
      says: (paths) => `the database file ${paths.database} is a symbolic link`,
      fix: "remove the link",
    },
    {
      name: "a dangling link in place of the database's shared-memory index",
      plant: (paths, elsewhere) => {
        mkdirSync(paths.appData, { recursive: true, mode: 0o700 });
        writeFileSync(paths.database, "", { mode: 0o600 });
        mkdirSync(elsewhere, { mode: 0o777 });
        chmodSync(elsewhere, 0o777);
        symlinkSync(join(elsewhere, "planted.db"), `${paths.database}-shm`);
      },
      says: (paths) => `the database's shared-memory index ${paths.database}-shm is a symbolic link`,
      fix: "remove the link",
    },
    {
      name: "a data folder that links to a folder anyone may write",
      plant: (paths, elsewhere) => {
        mkdirSync(elsewhere, { mode: 0o777 });
        chmodSync(elsewhere, 0o777);
        symlinkSync(elsewhere, paths.appData);
      },
      says: (paths) => `the data folder ${paths.appData} is a symbolic link`,
      fix: "remove the link",
    },
    {
      name: "a data folder anyone may write",
      plant: (paths) => {
        mkdirSync(paths.appData, { recursive: true });
        chmodSync(paths.appData, 0o777);
      },
      says: (paths) => `the data folder ${paths.appData} may be written by other users (mode 0777)`,
      fix: "chmod 700",
      keeps: (paths) => assert.equal(octal(modeOf(paths.appData)), "0777"),
    },
    {
      name: "a web view state folder that links elsewhere",
      plant: (paths, elsewhere) => {
        mkdirSync(elsewhere, { mode: 0o700 });
        symlinkSync(elsewhere, paths.appLocalData);
      },
      says: (paths) => `the web view's state folder ${paths.appLocalData} is a symbolic link`,
      fix: "remove the link",
      watchState: true,
    },
  ];
  for (const c of cases) {
    const root = mkdtempSync(join(tmpdir(), "qvx-e2e-planted-"));
    try {
      const paths = pathsOf(root);
      const elsewhere = join(root, "elsewhere");
      testEnvironment(root);
      c.plant(paths, elsewhere);
      // The data folder and wherever a link points; the state folder too when it is the one
      // planted (the web view's folders are made before the data folder is looked at).
      const watched = [join(root, "data"), elsewhere, ...(c.watchState ? [join(root, "state")] : [])];
      const snapshot = () => watched.map((folder) => (existsSync(folder) ? entriesUnder(folder) : []));
      const before = snapshot();
      const { status, stderr } = await startAlone(root);
      assert.equal(status, 101, `${c.name}: ${stderr}`);
      const line = stderr.split("\n").find((text) => text.startsWith("error while running the application: "));
      assert.ok(line, `${c.name}: ${stderr}`);
      assert.ok(line.includes(c.says(paths)), `${c.name}: ${line}`);
      assert.ok(line.includes(c.fix) && line.endsWith("and start again"), `${c.name}: ${line}`);
      // Nothing was made: not through the link, not in the data folder, not for the web view.
      assert.deepEqual(snapshot(), before, c.name);
      assert.ok(!existsSync(join(elsewhere, "planted.db")), c.name);
      c.keeps?.(paths);
    } finally {
      removeRunFolder(root);
    }
  }
});

test("the database swapped for a link while the program runs: the next voucher fails with the reason and nothing lands in the link's target", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openView(app, "Expenses");
    await app.driver.wait(until.elementLocated(By.css(".expense-ledger form")), 10000);
    await recordConsole(app);

    // Another database takes the name: the real one moved aside, a link in its place.
    const paths = app.paths;
    const other = join(paths.root, "other.db");
    writeFileSync(other, "");
    const otherBefore = readFileSync(other);
    renameSync(paths.database, join(paths.root, "moved-away.db"));
    symlinkSync(other, paths.database);

    await replaceText(app, '.expense-ledger form [name="amount"]', "250");
    await replaceText(app, '.expense-ledger form [name="remarks"]', "after the swap");
    await app.driver.findElement(By.css(".expense-ledger form button[type=submit]")).click();
    await waitForBanner(app, ".expense-ledger", "❌ Failed to secure cash outflow transaction record.");
    const logged = (await consoleEntries(app)).filter((entry) => entry.args[0] === "Expense voucher insert failed:");
    assert.equal(logged.length, 1, JSON.stringify(logged));
    assert.ok(
      logged[0].args[1].includes(`the database file ${paths.database} is a symbolic link`) &&
        logged[0].args[1].includes("remove the link"),
      logged[0].args[1],
    );
    assert.deepEqual(readFileSync(other), otherBefore);
    assert.ok(!existsSync(`${other}-wal`) && !existsSync(`${other}-shm`));
  } finally {
    await app.quit();
  }
});
