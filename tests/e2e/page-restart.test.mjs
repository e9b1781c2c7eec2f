// A web process that dies (the kernel's out-of-memory killer, a crash) is replaced: the window
// loads the page again in a new one, which shows the sign-in with a line saying why; a second
// death within a minute asks the user first. Neither touches the database.

import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { By } from "selenium-webdriver";
import { launchApp, webProcessOf } from "./harness.mjs";
import { logout, signIn } from "./session.mjs";

const restartedLine = "⚠️ The page had to be restarted. Everything that was saved is kept; sign in again to go on.";
const againMessage =
  "The page stopped again within a minute. Everything saved is kept. Press OK to load the page once more; " +
  "should it keep stopping, close the program and start it again.";

// WebDriver gives up its session when the page's web process dies (its scripts fail, then
// "session deleted because of page crash or hang"), while the program and its window go on:
// the launch is attachable, and a new session is attached to the window once the old one
// fails.
async function sessionEnded(app) {
  try {
    await app.driver.executeScript("return 1");
    return false;
  } catch {
    return true;
  }
}

// The line above the sign-in form of the page that a new session finds, within `timeoutMs` of
// `since`.
async function waitForRestartedSignIn(app, since, timeoutMs) {
  while (!(await sessionEnded(app))) {
    if (Date.now() - since > timeoutMs) throw new Error("the session on the killed page did not end");
    await new Promise((done) => setTimeout(done, 25));
  }
  await app.newSession();
  const line = await app.driver.wait(
    () => app.driver.executeScript("return document.getElementById('login-username') && document.querySelector('.login-notice')?.textContent;"),
    Math.max(0, timeoutMs - (Date.now() - since)),
    `no sign-in with the restart line within ${timeoutMs} ms`,
  );
  return { line, afterMs: Date.now() - since };
}

function webProcessOrNone(app) {
  try {
    return webProcessOf(app);
  } catch {
    return null;
  }
}

function killWebProcess(app) {
  const pid = webProcessOf(app);
  process.kill(pid, "SIGKILL");
  return pid;
}

const databaseFiles = ({ database }) => ["", "-wal"].map((suffix) => existsSync(database + suffix) && readFileSync(database + suffix));

test("a killed web process is replaced by a new one whose sign-in says so within 5 s, sign-in works and every row is there; a second death within a minute asks first", async () => {
  const app = await launchApp({ attachable: true });
  try {
    await signIn(app);
    for (const remarks of ["Chalk", "Printer ink", "Tea"])
      await app.sql("INSERT INTO expenses (amount, category, date, remarks) VALUES (150, 'Office', '2026-04-02', $1)", [remarks]);
    const rows = await app.select("SELECT id, amount, category, date, remarks FROM expenses ORDER BY id");
    const files = databaseFiles(app.paths);

    const killedAt = Date.now();
    const killed = killWebProcess(app);
    const first = await waitForRestartedSignIn(app, killedAt, 5000);
    assert.equal(first.line, restartedLine);
    assert.notEqual(webProcessOf(app), killed, "the page runs in a new web process");
    assert.deepEqual(databaseFiles(app.paths), files, "the restart touched no database file");
    assert.equal(app.dialogs.requests().length, 0, "the first restart asks nothing");
    assert.match(app.programLog(), /host: the page's web process ended; loading the page again in a new one/);

    await signIn(app);
    assert.deepEqual(await app.select("SELECT id, amount, category, date, remarks FROM expenses ORDER BY id"), rows);
    // The line is for the sign-in after the restart alone, not for one after a logout.
    await logout(app);
    assert.equal((await app.driver.findElements(By.css(".login-notice"))).length, 0);
    await signIn(app);

    // Again within the minute: a message first, and the page only once it is closed.
    const asked = app.dialogs.requests().length;
    const killedAgain = killWebProcess(app);
    const message = (await app.dialogs.waitForRequests(asked + 1))[asked];
    assert.deepEqual(message, {
      kind: "message",
      title: "tarvo-computer-app",
      message: againMessage,
      level: "warning",
      buttons: [{ answer: "Ok", label: "OK" }],
    });
    // The killed process may not have been reaped yet; no new one may run.
    assert.ok([null, killedAgain].includes(webProcessOrNone(app)), "no page is loaded again while the message is open");
    const answeredAt = Date.now();
    app.dialogs.queue("Ok");
    const second = await waitForRestartedSignIn(app, answeredAt, 5000);
    assert.equal(second.line, restartedLine);
    await signIn(app);
    assert.deepEqual(await app.select("SELECT id, amount, category, date, remarks FROM expenses ORDER BY id"), rows);
  } finally {
    await app.quit();
  }
});
