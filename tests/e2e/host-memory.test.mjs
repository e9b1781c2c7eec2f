// The host under a memory limit: a body it may not take, or cannot hold, costs the call that
// sent it and nothing else. The limit is set on the running program alone (its web process keeps
// its own), a few hundred megabytes above what it holds once the page has loaded, so that an
// allocation of a gigabyte fails in the host as it would on a machine without that much to spare.
// Mostly it is a limit of the address space; over fetch it is one of the private memory alone
// (see that test).

import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { launchApp, programProcesses } from "./harness.mjs";
import { dialogSteps, openView, signIn } from "./session.mjs";

const db = "sqlite:quelna_production.db";
const MiB = 1 << 20;

// The program's memory figures, in bytes: its mapped size, its private writable memory and the
// peak of its resident size.
function memoryOf(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const figure = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(status)[1]) * 1024;
  return { mapped: figure("VmSize"), data: figure("VmData"), peak: figure("VmHWM") };
}

// Limits the running program to what it holds now and `headroom` bytes more: of its address
// space, or with `privateOnly` of its private writable memory (the kernel's data limit, which
// counts no shared mapping).
function limitMemory(app, headroom, { privateOnly = false } = {}) {
  const { program } = programProcesses(app);
  assert.ok(program, "the program's process was not found");
  const pid = Number(program.pid);
  const held = memoryOf(pid);
  const limit = privateOnly ? `--data=${held.data + headroom}` : `--as=${held.mapped + headroom}`;
  execFileSync("prlimit", [`--pid=${pid}`, limit]);
  return pid;
}

// Sends `count` calls of 1 GiB at once in the page and answers each one's outcome.
const hugeCalls = `
  const [command, headers, done] = arguments;
  const body = new Uint8Array(1 << 30).fill(7);
  const options = headers ? { headers } : undefined;
  window.hostBridge.invoke(command, body, options).then(() => done("answered"), (error) => done(String(error)));`;

async function stillAnswers(app, pid) {
  assert.equal(existsSync(`/proc/${pid}`), true, "the host is gone");
  assert.equal(await app.exitStatus(0), null);
  assert.deepEqual(await app.invoke("plugin:sql|load", { db }), { ok: true, value: db });
}

test("a 1 GiB body to a refused command leaves the host running and answering, and holds nothing of it", async () => {
  // The extension's sealed memory file carries the body to the host as one descriptor: the host
  // refuses the call on its headers and never maps, reads or allocates the gigabyte.
  const app = await launchApp({ bridge: "extension" });
  try {
    const pid = limitMemory(app, 512 * MiB);
    const before = memoryOf(pid).peak;
    for (const command of ["plugin:dialog|confirm", "plugin:fs|remove"]) {
      assert.equal(await app.driver.executeAsyncScript(hugeCalls, command, null), `Command ${command} not allowed by ACL`);
    }
    await stillAnswers(app, pid);
    const grown = memoryOf(pid).peak - before;
    assert.ok(grown < 64 * MiB, `the host's peak grew by ${grown} bytes`);
  } finally {
    await app.quit();
  }
});

test("over fetch the refused body is the web engine's alone to hold", async () => {
  // Over fetch the web engine hands the host's scheme handler the request with its whole body
  // in the host's memory, twice: the body arrives in a shared mapping, which the engine copies
  // into memory of its own on the thread that receives it and again on the main thread. The
  // host reads none of it for a refused call, which a gigabyte more would not fit beside.
  // The limit is of the private memory, where the engine's two copies take the same room in
  // every run. The receiving thread lets go of the shared mapping while the main thread copies,
  // and its gigabyte leaves the address space only once its pages are gone, hundreds of
  // milliseconds later on a busy machine: under an address-space limit the main thread's copy
  // then needs room for a third gigabyte, and the engine's allocator ends the program when it
  // finds none.
  const app = await launchApp({ bridge: "fetch" });
  try {
    // The two copies, and half a gigabyte for whatever else the program allocates meanwhile.
    const pid = limitMemory(app, 2560 * MiB, { privateOnly: true });
    assert.equal(
      await app.driver.executeAsyncScript(hugeCalls, "plugin:dialog|confirm", null),
      "Command plugin:dialog|confirm not allowed by ACL",
    );
    await stillAnswers(app, pid);
  } finally {
    await app.quit();
  }
});

test("a body the host has no memory for fails its call with a clear text, and the host goes on", async () => {
  const app = await launchApp({ bridge: "extension" });
  try {
    const pid = limitMemory(app, 512 * MiB);
    const headers = { path: "large.bin", options: JSON.stringify({ baseDir: 15 }) };
    assert.equal(
      await app.driver.executeAsyncScript(hugeCalls, "plugin:fs|write_file", headers),
      "the host has not enough memory to read the call's body",
    );
    assert.equal(existsSync(join(app.paths.appLocalData, "large.bin")), false);
    await stillAnswers(app, pid);
  } finally {
    await app.quit();
  }
});

test("a backup of a database too large for the host's memory ends in the backup's failure message, not an abort", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    // About 400 MB of students with photos, written beside the running program.
    // The program may hold the database's write lock for a moment (sign-in writes): the shell
    // waits for it rather than failing at once.
    execFileSync("sqlite3", [app.paths.database], {
      input: `.timeout 30000
              WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)
              INSERT INTO students (full_name, contact_number, course, admission_date, total_fee, photo, sync_status)
              SELECT 'Student ' || i, '98' || printf('%08d', i), 'Tally Prime', '2026-01-10', 12000,
                     'data:image/jpeg;base64,' || hex(randomblob(50000)), 'synced' FROM n;`,
    });
    await openView(app, "Database Backups", "Administration");
    await app.driver.wait(until.elementLocated(By.css(".backup-panel")), 10000);
    const pid = limitMemory(app, 256 * MiB);
    const dialogs = dialogSteps(app);
    const target = join(app.paths.home, "too-large.db");
    await app.driver.findElement(By.css('[data-backup-action="export"]')).click();
    await dialogs.next("save", target);
    assert.equal((await dialogs.next("message", "Ok")).message, "❌ Failed to backup database.");
    assert.equal(existsSync(target), false);
    await stillAnswers(app, pid);
  } finally {
    await app.quit();
  }
});
