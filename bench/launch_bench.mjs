// Measures the program's launch against the bare launcher (bench/bare_launcher.cpp: the same
// window and web view on a one-line page): the time from exec to the window drawn as it stays,
// read from the X display, and the memory of every process each one starts, at idle after
// drawing. Launches alternate, each with fresh HOME and XDG folders and the quiet environment
// of the tests, under a private Xvfb server; one uncounted warm-up each. Prints figures;
// asserts nothing.
//
//   node bench/launch_bench.mjs [launches] [--page] [--compare=EXECUTABLE]... [--breakdown] [--trace] [--frames=FOLDER]
//
// launches: 7 by default.
// --page adds the bare launcher serving the program's built page (build/test/page,
// uncompressed): the host's share of the difference is what is left between it and the program.
// --compare=EXECUTABLE adds the program of another build (an earlier commit's, say), launched the
// same way, so that a change is measured against what it changed in one run.
// Needs the product executable and bare_launcher (QVX_BUILD_DIR, default build/test).
//
// The drawn time: Xvfb keeps its screen in a file (-fbdir), read every few milliseconds without
// a request to the server; the window is drawn as it stays at the last change of those pixels
// after which they stay the same for a settling time, and are not one colour.

import { spawn } from "node:child_process";
import { closeSync, existsSync, mkdtempSync, openSync, readdirSync, readFileSync, readSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { buildDir, launchApp, removeRunFolder, startXvfb, testEnvironment } from "../tests/e2e/harness.mjs";

const args = process.argv.slice(2);
const launches = Number(args.find((arg) => /^\d+$/.test(arg)) ?? 7);
const withPage = args.includes("--page");
// --trace prints when the screen changed during each launch.
const trace = args.includes("--trace");
// --breakdown adds where the program's launch goes, from the web platform's own timings of the
// page (navigation and paint) in the test executable under WebDriver, which allows it.
const breakdown = args.includes("--breakdown");
// --frames=FOLDER keeps each changed screen as an XWD file there (ImageMagick's convert reads them).
const framesFolder = args.find((arg) => arg.startsWith("--frames="))?.slice("--frames=".length);
const settleMs = 1500;
const pollMs = 3;
const giveUpMs = 30000;

const programs = [
  { name: "program", path: join(buildDir, "tarvo-computer-app"), args: [] },
  { name: "bare launcher", path: join(buildDir, "bare_launcher"), args: [] },
  ...(withPage ? [{ name: "bare + page", path: join(buildDir, "bare_launcher"), args: [join(buildDir, "page")] }] : []),
  ...args
    .filter((arg) => arg.startsWith("--compare="))
    .map((arg, index) => ({ name: `compared ${index + 1}`, path: arg.slice("--compare=".length), args: [] })),
];

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function startDisplay(folder) {
  const { server, display } = await startXvfb("1024x768x24", ["-fbdir", folder]);
  return { server, display, screenFile: join(folder, "Xvfb_screen0") };
}

// The screen file: an XWD header, then the pixels. Only the pixels are looked at for blankness.
class Screen {
  constructor(file) {
    this.fd = openSync(file, "r");
    const header = Buffer.alloc(4);
    readSync(this.fd, header, 0, 4, 0);
    this.headerSize = header.readUInt32BE(0);
    this.size = readFileSync(file).length;
    this.frames = [Buffer.alloc(this.size), Buffer.alloc(this.size)];
    this.current = 0;
  }
  // Reads the screen; true when it differs from the read before.
  read() {
    this.current ^= 1;
    readSync(this.fd, this.frames[this.current], 0, this.size, 0);
    return !this.frames[this.current].equals(this.frames[this.current ^ 1]);
  }
  isBlank() {
    const pixels = this.frames[this.current].subarray(this.headerSize + (this.size - this.headerSize) % 4);
    const first = pixels.readUInt32LE(0) & 0xffffff;
    for (let at = 0; at + 4 <= pixels.length; at += 4 * 97) if ((pixels.readUInt32LE(at) & 0xffffff) !== first) return false;
    return true;
  }
  close() {
    closeSync(this.fd);
  }
}

function processTable() {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const afterName = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(entry), { parent: Number(afterName[1]), name: stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")) });
    } catch {
      // ended meanwhile
    }
  }
  return parents;
}

function processTree(root) {
  const table = processTable();
  const tree = [root];
  for (let i = 0; i < tree.length; i++)
    for (const [pid, { parent }] of table) if (parent === tree[i]) tree.push(pid);
  return tree.map((pid) => ({ pid, name: table.get(pid)?.name ?? "?" }));
}

// The memory in kB of one process, from its rollup of mappings: resident, private (its own
// pages alone) and proportional. The proportional share depends on every other process mapping
// the same libraries, other programs' web views included, so on a shared machine it moves with
// them; resident and private memory do not.
function memoryOf(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(text)?.[1] ?? 0);
    return { rss: field("Rss"), uss: field("Private_Clean") + field("Private_Dirty"), pss: field("Pss") };
  } catch {
    return { rss: 0, uss: 0, pss: 0 };
  }
}

async function launchOnce(program, display, screen) {
  const root = mkdtempSync(join(tmpdir(), "qvx-launch-"));
  const env = testEnvironment(root, { DISPLAY: display });
  screen.read();
  const started = performance.now();
  const child = spawn(program.path, program.args, { env, stdio: ["ignore", "ignore", "pipe"] });
  let errors = "";
  child.stderr.on("data", (chunk) => (errors += chunk));
  let lastChange = null;
  const changes = [];
  const frames = [];
  for (;;) {
    await sleep(pollMs);
    const now = performance.now();
    if (screen.read()) {
      lastChange = now;
      changes.push(Math.round(now - started));
      if (framesFolder) frames.push(Buffer.from(screen.frames[screen.current]));
    }
    else if (lastChange !== null && now - lastChange >= settleMs && !screen.isBlank()) break;
    if (child.exitCode !== null) throw new Error(`${program.name} ended early (${child.exitCode}): ${errors}`);
    if (now - started > giveUpMs) throw new Error(`${program.name}: the window never settled`);
  }
  const processes = processTree(child.pid).map((entry) => ({ ...entry, ...memoryOf(entry.pid) }));
  const pids = processes.map((entry) => entry.pid);
  child.kill("SIGTERM");
  await new Promise((done) => (child.exitCode !== null ? done() : child.once("exit", done)));
  // The helper processes end with their host; any that linger are ended by their own ids.
  await sleep(100);
  for (const pid of pids.slice(1)) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
  removeRunFolder(root);
  frames.forEach((frame, i) => writeFileSync(join(framesFolder, `${program.name.replace(/\W+/g, "-")}-${changes[i]}.xwd`), frame));
  if (trace) process.stderr.write(`${program.name}: screen changes at ${changes.join(", ")} ms\n`);
  return {
    drawnMs: lastChange - started,
    rss: processes.reduce((sum, entry) => sum + entry.rss, 0),
    uss: processes.reduce((sum, entry) => sum + entry.uss, 0),
    pss: processes.reduce((sum, entry) => sum + entry.pss, 0),
    processes,
  };
}

function summary(runs, pick) {
  const values = runs.map(pick);
  return { median: median(values), min: Math.min(...values), max: Math.max(...values) };
}

async function main() {
  for (const program of programs) if (!existsSync(program.path)) throw new Error(`build it first: ${program.path}`);
  const folder = mkdtempSync(join(tmpdir(), "qvx-launch-screen-"));
  const { server, display, screenFile } = await startDisplay(folder);
  const screen = new Screen(screenFile);
  const results = new Map(programs.map((program) => [program.name, []]));
  try {
    const loadBefore = loadavg();
    for (const program of programs) await launchOnce(program, display, screen);
    for (let round = 0; round < launches; round++)
      for (const program of programs) {
        const run = await launchOnce(program, display, screen);
        results.get(program.name).push(run);
        process.stderr.write(`${program.name.padEnd(14)} ${(run.drawnMs / 1000).toFixed(3)} s  ${(run.rss / 1024).toFixed(0)} MB RSS\n`);
      }
    const loadAfter = loadavg();
    report(results, loadBefore, loadAfter);
    if (breakdown) await reportBreakdown();
  } finally {
    screen.close();
    server.kill();
    removeRunFolder(folder);
  }
}

function report(results, loadBefore, loadAfter) {
  const reference = results.get("bare launcher");
  const rows = [
    ["launch to drawn window (s)", (run) => run.drawnMs / 1000, 3, 1.2],
    ["memory of all processes, resident (RSS, MB)", (run) => run.rss / 1024, 1, 1.1],
    ["memory of all processes, private (USS, MB)", (run) => run.uss / 1024, 1, null],
    ["memory of all processes, proportional (PSS, MB; moves with other programs)", (run) => run.pss / 1024, 1, null],
  ];
  console.log(`launch bench: ${launches} alternating launches each after one warm-up, medians [min-max]`);
  console.log(`load average before ${loadBefore.map((v) => v.toFixed(2)).join(" ")}, after ${loadAfter.map((v) => v.toFixed(2)).join(" ")}`);
  for (const [label, pick, digits, target] of rows) {
    const base = summary(reference, pick);
    console.log(`\n${label}`);
    for (const [name, runs] of results) {
      const figures = summary(runs, pick);
      const ratio = figures.median / base.median;
      // Each launch against the bare launcher's launch next to it: on a machine whose load moves,
      // the pairs' median ratio moves less than the ratio of the medians.
      const paired = median(runs.map((run, round) => pick(run) / pick(reference[round])));
      const goal = name === "program" && target ? `  (target <= ${target}x)` : "";
      const pairs = name === "bare launcher" ? "" : `, pairs' median ${paired.toFixed(2)}x`;
      console.log(
        `  ${name.padEnd(14)} ${figures.median.toFixed(digits).padStart(8)}  [${figures.min.toFixed(digits)}-${figures.max.toFixed(digits)}]  ${ratio.toFixed(2)}x${pairs}${goal}`,
      );
    }
  }
  for (const program of programs.filter((entry) => entry.name.startsWith("compared")))
    console.log(`${program.name}: ${program.path}`);
  console.log("\nprocesses of the last launch (RSS / USS MB):");
  for (const [name, runs] of results) {
    const last = runs.at(-1).processes.map((entry) => `${entry.name} ${(entry.rss / 1024).toFixed(0)}/${(entry.uss / 1024).toFixed(0)}`).join(", ");
    console.log(`  ${name.padEnd(14)} ${last}`);
  }
}

// When the process of the test executable for the run in `root` started, in ms since the epoch
// (to the kernel's clock tick).
function processStartEpochMs(root) {
  for (const [pid, { name }] of processTable()) {
    if (!name.startsWith("tarvo-computer")) continue;
    try {
      if (!readFileSync(`/proc/${pid}/environ`, "utf8").split("\0").includes(`QVX_TEST_ROOT=${root}`)) continue;
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const ticks = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[19]);
      const uptimeS = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
      return Date.now() - (uptimeS - ticks / 100) * 1000;
    } catch {
      // ended meanwhile
    }
  }
  return null;
}

// The web platform reports no resource timings and no first paint for a custom scheme's page:
// the navigation's own stages and the first contentful paint are what there is.
const pageTimings = `
  const navigation = performance.getEntriesByType("navigation")[0];
  const contentful = performance.getEntriesByType("paint").find((entry) => entry.name === "first-contentful-paint");
  return {
    timeOrigin: performance.timeOrigin,
    stages: [
      ["index.html answered", navigation.responseEnd],
      ["DOMContentLoaded (style sheet and script in, script run)", navigation.domContentLoadedEventEnd],
      ["first contentful paint (sign-in drawn)", contentful ? contentful.startTime : null],
    ],
  };`;

async function breakdownOnce() {
  const app = await launchApp();
  try {
    await app.driver.wait(until.elementLocated(By.id("login-username")), 15000);
    await sleep(300);
    const started = processStartEpochMs(app.paths.root);
    const { timeOrigin, stages } = await app.driver.executeScript(pageTimings);
    return [["navigation started, after the process started", started === null ? null : timeOrigin - started], ...stages];
  } finally {
    await app.quit();
  }
}

async function reportBreakdown() {
  const runs = [];
  for (let round = 0; round <= Math.min(launches, 5); round++) {
    const run = await breakdownOnce();
    if (round > 0) runs.push(run);
  }
  console.log(`\nwhere the program's launch goes (test executable under WebDriver, ${runs.length} launches after a warm-up;`);
  console.log("ms after the navigation started, which WebDriver's session start delays; medians [min-max]):");
  runs[0].forEach(([label], index) => {
    const values = runs.map((run) => run[index][1]).filter((value) => value !== null);
    const figure = values.length ? `${median(values).toFixed(0).padStart(6)}  [${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)}]` : "     -  (not reported)";
    console.log(`  ${label.padEnd(58)} ${figure}`);
  });
}

await main();
