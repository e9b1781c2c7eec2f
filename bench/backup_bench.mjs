// Measures backup and restore in the real program on a database of about 100 MB (students with
// photos): the time from the answer of the file dialog to the outcome's message, and the rate in
// MB/s, beside the bridge's own host -> page figure from bridge_bench. Prints figures; asserts
// nothing.
//
//   node bench/backup_bench.mjs [megabytes] [--bridge=smoke]     (default: 100)
//
// --bridge=smoke takes the bridge's figure from bridge_bench's smallest run, not its full one.
//
// Needs the test executable and bridge_bench (QVX_BUILD_DIR, default build/test).

import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { buildDir, launchApp } from "../tests/e2e/harness.mjs";
import { openView, signIn } from "../tests/e2e/session.mjs";

const args = process.argv.slice(2);
const megabytes = Number(args.find((arg) => /^\d+(\.\d+)?$/.test(arg)) ?? 100);
const bridgeMode = args.includes("--bridge=smoke") ? ["smoke"] : [];
const exportRounds = 3;
const restoreRounds = 2;
// A photo as the admission form stores it: a data URL of about 100 KB.
const photoBytes = 50 * 1024;
const students = Math.ceil((megabytes * 1e6) / (2 * photoBytes + 400));

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function seconds(ms) {
  return `${(ms / 1000).toFixed(2)} s`;
}

function rate(bytes, ms) {
  return `${(bytes / 1e6 / (ms / 1000)).toFixed(1)} MB/s`;
}

// Fills the students table from outside the program while it runs, the way many admissions
// would have: the program's pool is open, so the rows reach it through the log.
function seedStudents(database) {
  execFileSync("sqlite3", [database], {
    input: `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${students})
            INSERT INTO students (full_name, contact_number, course, admission_date, total_fee, photo, sync_status)
            SELECT 'Student ' || i, '98' || printf('%08d', i), 'Tally Prime', '2026-01-10', 12000,
                   'data:image/jpeg;base64,' || hex(randomblob(${photoBytes})), 'synced' FROM n;`,
  });
}

// Times one operation from the answer of its file dialog to the message that ends it.
async function timed(app, action, answers) {
  let seen = app.dialogs.requests().length;
  await app.driver.findElement(By.css(`[data-backup-action="${action}"]`)).click();
  let started = 0;
  for (const answer of answers) {
    await app.dialogs.waitForRequests(seen + 1, 60000);
    seen += 1;
    if (answer.timed) started = performance.now();
    app.dialogs.queue(answer.value);
  }
  const outcome = (await app.dialogs.waitForRequests(seen + 1, 300000))[seen];
  const elapsed = performance.now() - started;
  app.dialogs.queue("Ok");
  if (!outcome.message.startsWith("✅")) throw new Error(`${action} failed: ${outcome.message}`);
  return elapsed;
}

async function openBackups(app) {
  await openView(app, "Database Backups", "Administration");
  await app.driver.wait(until.elementLocated(By.css(".backup-panel")), 10000);
}

function bridgeFigures() {
  const bench = join(buildDir, "bridge_bench");
  if (!existsSync(bench)) return ["(bridge_bench is not built)"];
  const output = execFileSync(bench, bridgeMode, { encoding: "utf8", timeout: 600000 });
  return output.split("\n").filter((line) => line.startsWith("host -> page") || line.trim().startsWith("full path"));
}

const app = await launchApp({ keepFolder: true });
const { paths } = app;
const backupFolder = join(paths.home, "Backups");
mkdirSync(backupFolder, { recursive: true });
let size = 0;
const exports = [];
const restores = [];
try {
  await signIn(app);
  await app.select("SELECT 1");
  seedStudents(paths.database);
  await openBackups(app);
  for (let round = 0; round < exportRounds; round++) {
    const file = join(backupFolder, `round-${round}.db`);
    exports.push(await timed(app, "export", [{ value: file, timed: true }]));
    size = statSync(file).size;
  }
  await app.quit();

  for (let round = 0; round < restoreRounds; round++) {
    const again = await launchApp({ root: paths.root });
    try {
      await signIn(again);
      await openBackups(again);
      restores.push(await timed(again, "restore", [{ value: "Ok" }, { value: join(backupFolder, "round-0.db"), timed: true }]));
    } finally {
      await again.quit();
    }
  }
} finally {
  await app.quit().catch(() => {});
  rmSync(paths.root, { recursive: true, force: true });
}

console.log(`database: ${(size / 1e6).toFixed(1)} MB (${students} students with photos of ${photoBytes * 2 / 1024} KB)`);
console.log(
  `export  (checkpoint, read, write and flush the chosen file), ${exportRounds} runs: median ${seconds(median(exports))}, ` +
    `${rate(size, median(exports))} (best ${rate(size, Math.min(...exports))})`,
);
console.log(
  `restore (read and check the chosen file, close the pools, keep the database in a copy, replace and flush it), ${restoreRounds} runs: median ${seconds(median(restores))}, ` +
    `${rate(size, median(restores))} (best ${rate(size, Math.min(...restores))})`,
);
console.log("bridge, from bridge_bench:");
for (const line of bridgeFigures()) console.log(`  ${line}`);
