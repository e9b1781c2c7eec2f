// Launches the real program (the test executable) under a private Xvfb server and drives it
// through WebDriver. Every launch gets a fresh HOME and XDG folders, so each test starts from
// an empty data folder and writes nothing outside it.

import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, existsSync, readFileSync, readdirSync, writeFileSync, rmSync, renameSync } from "node:fs";
import { connect, createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Builder } from "selenium-webdriver";

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, "../..");
export const buildDir = process.env.QVX_BUILD_DIR ?? join(repoRoot, "build", "test");
export const testExecutable = join(buildDir, "tarvo-computer-app-test");
export const artifactsDir = join(repoRoot, "artifacts");
export const appName = "tarvo-computer-app";

let display;

// The path the page's host calls take: the web-process extension, or fetch to the command
// endpoint when QVX_E2E_BRIDGE=fetch (for the whole run) or { bridge: "fetch" } (one launch).
export const bridgePath = process.env.QVX_E2E_BRIDGE === "fetch" ? "fetch" : "extension";
function bridgeArguments(options) {
  return (options.bridge ?? bridgePath) === "fetch" ? ["--fetch-bridge"] : [];
}

function sleep(ms) {
  return new Promise((done) => setTimeout(done, ms));
}

// Starts an Xvfb server of one screen of `size`, with `extraArguments`; answers the server and
// its display name once it is ready.
// An X server resets itself when its last client leaves, which here is every time a test's
// program ends: it sets its listening sockets up again, and a program the next test starts at
// that moment may find no display to open ("no display to open the window on"), after which
// the test waits for a session that never comes. So it is told never to reset.
export async function startXvfb(size, extraArguments = []) {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp", "-noreset", ...extraArguments], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const number = await new Promise((done, fail) => {
    let text = "";
    server.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) done(text.trim());
    });
    server.on("exit", (code) => fail(new Error(`Xvfb ended with ${code}`)));
  });
  server.stdio[3].destroy();
  return { server, display: `:${number}` };
}

// One Xvfb server per test process, stopped when the process ends.
export async function ensureDisplay() {
  if (display) return display;
  const started = await startXvfb("1280x1024x24");
  process.on("exit", () => started.server.kill());
  // The server must not keep the test process alive once its tests are done.
  started.server.unref();
  display = started.display;
  return display;
}

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
    server.on("error", fail);
  });
}

// Resolves once something listens on `address` (host:port); fails if `program` ends first.
async function waitForListening(address, program) {
  const [host, port] = address.split(":");
  for (let attempt = 0; attempt < 600; attempt++) {
    if (program.exitCode !== null) throw new Error(`the program ended (${program.exitCode}) before it listened on ${address}`);
    const open = await new Promise((done) => {
      const socket = connect(Number(port), host);
      socket.once("connect", () => {
        socket.destroy();
        done(true);
      });
      socket.once("error", () => done(false));
    });
    if (open) return;
    await sleep(25);
  }
  throw new Error(`nothing listened on ${address}`);
}

async function waitForDriver(url, driverProcess) {
  for (let attempt = 0; attempt < 200; attempt++) {
    if (driverProcess.exitCode !== null) throw new Error("WebKitWebDriver ended before it was ready");
    try {
      const response = await fetch(`${url}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(25);
  }
  throw new Error("WebKitWebDriver did not start");
}

// The quiet environment of the program under test, rooted in a fresh folder.
export function testEnvironment(root, extra = {}) {
  const folders = {
    HOME: join(root, "home"),
    XDG_DATA_HOME: join(root, "data"),
    XDG_STATE_HOME: join(root, "state"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "runtime"),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true, mode: 0o700 });
  return {
    ...process.env,
    ...folders,
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
    NO_AT_BRIDGE: "1",
    GSETTINGS_BACKEND: "memory",
    WEBKIT_DISABLE_DMABUF_RENDERER: "1",
    GDK_GL: "disable",
    ...extra,
  };
}

// The folders of one launch, as the program names them.
export function pathsOf(root) {
  const appData = join(root, "data", "QVX");
  return {
    root,
    home: join(root, "home"),
    appData,
    appLocalData: join(root, "state", "QVX"),
    database: join(appData, "quelna_production.db"),
    testState: join(root, "state", "qvx-test"),
  };
}

// Every process of the machine, and this launch's program among them: the one whose
// environment names the run's folder. For tests of the program's web and network processes.
export function programProcesses(app) {
  const processes = execFileSync("ps", ["-eo", "pid=,ppid=,args="], { encoding: "utf8" })
    .split("\n")
    .map((line) => /^\s*(\d+)\s+(\d+)\s+(.*)$/.exec(line))
    .filter(Boolean)
    .map(([, pid, ppid, args]) => ({ pid, ppid, args }));
  const program = processes.find(({ pid, args }) => {
    if (!args.includes("tarvo-computer-app-test")) return false;
    try {
      return readFileSync(`/proc/${pid}/environ`, "utf8").split("\0").includes(`QVX_TEST_ROOT=${app.paths.root}`);
    } catch {
      return false;  // ended in the meantime
    }
  });
  return { program, processes };
}

// The program's web process, which runs the page: the child that the bwrap sandbox starts
// (or its grandchild, through the sandbox's init) of this launch's program.
export function webProcessOf(app) {
  const { program, processes } = programProcesses(app);
  if (!program) throw new Error("the program's process was not found");
  const sandbox = processes.find(({ ppid, args }) => ppid === program.pid && /WebKitWebProcess/.test(args));
  if (!sandbox) throw new Error("the web process was not found");
  const descendants = (pid) => processes.filter(({ ppid }) => ppid === pid).flatMap((child) => [child, ...descendants(child.pid)]);
  const web = [sandbox, ...descendants(sandbox.pid)].find(({ args }) => /^\S*WebKitWebProcess/.test(args));
  if (!web) throw new Error("the sandboxed web process was not found");
  return web.pid;
}

/**
 * Starts the test executable once more, beside a running launch and in its environment (the
 * same data folders), without WebDriver. Answers { status, stderr } once it ends; it is
 * killed, and the answer's status is null, when it still runs after `timeoutMs`.
 */
export function startBeside(app, timeoutMs = 30000) {
  return new Promise((done) => {
    const child = spawn(testExecutable, [], { env: app.env, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill("SIGKILL"), timeoutMs);
    child.on("exit", (code) => {
      clearTimeout(timer);
      done({ status: code, stderr });
    });
  });
}

// The web view's helper processes may still write their last files into the run's folders for
// a while after the program ends, longer on a loaded machine: retry, and if the folder still
// will not go, leave it in the temporary folder with a warning. What the test checked stands.
export function removeRunFolder(root) {
  try {
    rmSync(root, { recursive: true, force: true, maxRetries: 30, retryDelay: 100 });
  } catch (error) {
    process.stderr.write(`warning: left ${root} behind: ${error.message}\n`);
  }
}

// WebKit's driver finds the elements of a search and then makes a handle for each; an element
// the page removes in between fails the whole search as stale. Such a search is asked again:
// it asks about the page as it is now, which is what the caller wanted to know.
function retryStaleSearches(driver) {
  const findElements = driver.findElements.bind(driver);
  driver.findElements = async (locator) => {
    for (let attempt = 1; ; attempt++) {
      try {
        return await findElements(locator);
      } catch (error) {
        if (error.name !== "StaleElementReferenceError" || attempt === 5) throw error;
      }
    }
  };
}

/**
 * Starts the program and a WebDriver session on it.
 * options.prepare(paths): called before the program starts (seed files into the data folder).
 * options.keepFolder: the run's folders stay after quit(), for a later launch on them.
 * options.root: the folder of an earlier launch kept with keepFolder: the program starts again
 *   on the same data (the test dialogs' queue starts afresh). The caller removes it.
 * options.env: more environment for the program (the test executable's sync address).
 * options.attachable: the harness starts the program and attaches sessions to it (newSession).
 * Returns { driver, paths, env, invoke, run, screenshot, quit, exitStatus }.
 */
export async function launchApp(options = {}) {
  if (!existsSync(testExecutable)) throw new Error(`build the test executable first: ${testExecutable}`);
  const root = options.root ?? mkdtempSync(join(tmpdir(), "qvx-e2e-"));
  const paths = pathsOf(root);
  // A second launch on kept folders must not see the first one's dialog log or exit status.
  if (options.root) {
    rmSync(paths.testState, { recursive: true, force: true });
    rmSync(join(root, "exit-status"), { force: true });
  }
  const env = testEnvironment(root, {
    DISPLAY: await ensureDisplay(),
    QVX_TEST_EXECUTABLE: testExecutable,
    QVX_TEST_ROOT: root,
    ...options.env,
  });
  if (options.prepare) await options.prepare(paths);

  // An attachable program is started here, with the web engine's inspector server on a port
  // of the loopback address, and the driver attaches each session to it rather than starting
  // the program itself: a session the driver ends (as it does when the page's web process dies)
  // then leaves the program running, and `newSession` attaches another.
  let attached = null;
  let programLog = "";
  if (options.attachable) {
    const inspector = `127.0.0.1:${await freePort()}`;
    attached = { inspector, program: spawn(join(here, "launch-app.sh"), bridgeArguments(options), {
      env: { ...env, WEBKIT_INSPECTOR_SERVER: inspector },
      stdio: ["ignore", "ignore", "pipe"],
    }) };
    attached.program.stderr.on("data", (chunk) => (programLog += chunk));
    await waitForListening(inspector, attached.program);
  }

  const port = await freePort();
  const driverArguments = attached ? [`--port=${port}`, `--target=${attached.inspector}`, "--replace-on-new-session"] : [`--port=${port}`];
  const driverProcess = spawn("WebKitWebDriver", driverArguments, { env, stdio: ["ignore", "ignore", "pipe"] });
  let driverLog = "";
  driverProcess.stderr.on("data", (chunk) => (driverLog += chunk));
  const url = `http://127.0.0.1:${port}`;
  await waitForDriver(url, driverProcess);

  async function startSession() {
    const session = await new Builder()
      .usingServer(url)
      .withCapabilities(
        attached
          ? { browserName: appName }
          : { browserName: appName, "webkitgtk:browserOptions": { binary: join(here, "launch-app.sh"), args: bridgeArguments(options) } },
      )
      .build();
    retryStaleSearches(session);
    await session.wait(
      async () =>
        session.executeScript(
          "return document.readyState === 'complete' && typeof window.hostBridge === 'object' && !!document.getElementById('root')",
        ),
      15000,
      "the page did not load",
    );
    return session;
  }
  let driver = await startSession();

  const app = {
    driver,
    /** An attachable launch: a new session on the running program, in place of one the driver ended. */
    async newSession() {
      if (!attached) throw new Error("only an attachable launch takes a new session");
      driver = await startSession();
      app.driver = driver;
      return driver;
    },
    paths,
    /** The environment the program runs in. */
    env,
    /** Calls hostBridge.invoke in the page. Bytes go in as { bytes: [...] } and come back the same way. */
    async invoke(command, args = {}, invokeOptions = undefined) {
      return driver.executeAsyncScript(
        `const [command, args, options, done] = arguments;
         const toBytes = (value) => value && Array.isArray(value.bytes) ? new Uint8Array(value.bytes) : value;
         window.hostBridge.invoke(command, toBytes(args), options ?? undefined).then(
           (value) => done({ ok: true, value: value instanceof ArrayBuffer ? { bytes: Array.from(new Uint8Array(value)), isArrayBuffer: true } : value }),
           (error) => done({ ok: false, error }));`,
        command,
        args,
        invokeOptions ?? null,
      );
    },
    /** Runs SQL through the real service: execute when values is given as { execute: true }. */
    async sql(query, values = [], { select = false } = {}) {
      const load = await app.invoke("plugin:sql|load", { db: "sqlite:quelna_production.db" });
      if (!load.ok) throw new Error(`load failed: ${load.error}`);
      const answer = await app.invoke(select ? "plugin:sql|select" : "plugin:sql|execute", {
        db: "sqlite:quelna_production.db",
        query,
        values,
      });
      if (!answer.ok) throw new Error(`${query}: ${answer.error}`);
      return answer.value;
    },
    async select(query, values = []) {
      return app.sql(query, values, { select: true });
    },
    /**
     * Saves a PNG of the window under artifacts/. The picture is taken from the X display:
     * WebDriver's own screenshot of this web view stops answering once the page has been idle
     * for a moment.
     */
    async screenshot(name) {
      mkdirSync(artifactsDir, { recursive: true });
      const file = join(artifactsDir, `${name}.png`);
      const rect = await driver.manage().window().getRect();
      execFileSync("import", [
        "-display", env.DISPLAY, "-window", "root",
        "-crop", `${rect.width}x${rect.height}+${rect.x}+${rect.y}`, "+repage", file,
      ]);
      return file;
    },
    /** Ends the session; the program closes its window and ends. Answers its exit status. */
    async quit() {
      try {
        // A session attached to the program leaves it running when it ends: its window is
        // closed first, which ends the program as the user's close does.
        if (attached) await driver.close();
        await driver.quit();
      } finally {
        const status = await app.exitStatus(10000);
        driverProcess.kill();
        driverProcess.stderr.destroy();
        driverProcess.unref();
        if (!options.keepFolder && !options.root) removeRunFolder(root);
        return status;
      }
    },
    async exitStatus(timeoutMs = 10000) {
      const file = join(root, "exit-status");
      for (let waited = 0; waited < timeoutMs; waited += 50) {
        if (existsSync(file)) return Number(readFileSync(file, "utf8").trim());
        await sleep(50);
      }
      return null;
    },
    driverLog: () => driverLog,
    /** An attachable launch's standard error (for the others it is in the driver's log). */
    programLog: () => programLog,
    /** The test executable's scripted dialogs: queue the user's answers, read what was asked. */
    dialogs: scriptedDialogs(paths.testState),
  };
  return app;
}

/**
 * The test executable answers every native dialog from files under the run's test folder
 * (tests/support/scripted_dialogs.h): answers are taken in order, one per dialog, and a dialog
 * without a queued answer stays open until one is queued. Every request is logged.
 * queue(answer): a file dialog takes a path, a list of paths or null (cancelled); a message
 *   takes the pressed button's answer ("Ok", "Cancel", "Yes", "No" or a custom label).
 * requests(): every request so far, oldest first: { kind: "open" | "save", title, filters,
 *   defaultPath, multiple, directory } or { kind: "message", title, message, level, buttons }.
 * waitForRequests(count): the requests once there are at least `count` of them.
 * waitForAnswersTaken(): once every request made has used the answer queued for it.
 * Create the file "real-dialogs" in paths.testState (in options.prepare) to get GTK's own.
 */
export function scriptedDialogs(folder) {
  const answers = join(folder, "dialog-answers");
  const log = join(folder, "dialog-requests.jsonl");
  let queued = 0;
  const requests = () =>
    existsSync(log)
      ? readFileSync(log, "utf8")
          .split("\n")
          .filter((line) => line.length > 0)
          .map((line) => JSON.parse(line))
      : [];
  return {
    queue(answer) {
      mkdirSync(answers, { recursive: true });
      const file = join(answers, `${String(queued++).padStart(6, "0")}.json`);
      // Written aside and renamed, so the program never reads half an answer.
      writeFileSync(`${file}.part`, JSON.stringify({ answer: answer ?? null }));
      renameSync(`${file}.part`, file);
    },
    requests,
    async waitForRequests(count, timeoutMs = 10000) {
      for (let waited = 0; waited <= timeoutMs; waited += 25) {
        const seen = requests();
        if (seen.length >= count) return seen;
        await sleep(25);
      }
      throw new Error(`expected ${count} dialog requests, saw ${requests().length}`);
    },
    // Resolves once every dialog asked so far has taken the answer queued for it (the program
    // removes each answer it uses); answers queued beyond the requests made stay waiting.
    async waitForAnswersTaken(timeoutMs = 10000) {
      const waiting = () => (existsSync(answers) ? readdirSync(answers).filter((name) => name.endsWith(".json")) : []);
      const answered = () => queued - waiting().length >= Math.min(queued, requests().length);
      for (let waited = 0; waited <= timeoutMs; waited += 25) {
        if (answered()) return;
        await sleep(25);
      }
      throw new Error(`the program did not take the queued dialog answers ${waiting().join(", ")}`);
    },
  };
}
