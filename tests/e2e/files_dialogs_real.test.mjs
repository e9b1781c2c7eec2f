// GTK's own dialogs, shown for real under Xvfb and answered with key presses (xdotool), so
// that the path every user takes is exercised too, not only the scripted dialogs.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { ensureDisplay, launchApp } from "./harness.mjs";

let app;
let outside;
let xdotoolEnv;

function xdotool(...args) {
  return execFileSync("xdotool", args, { env: xdotoolEnv, encoding: "utf8", timeout: 15000 }).trim();
}

// Waits for the dialog window of that title and gives it the keyboard.
function focusWindow(title) {
  const id = xdotool("search", "--sync", "--name", `^${title}$`).split("\n")[0];
  xdotool("windowfocus", "--sync", id);
  return id;
}

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// Starts a call in the page without waiting for it, as a view does while a dialog is open.
async function start(command, args) {
  await app.driver.executeScript(
    `window.dialogAnswer = undefined;
     window.hostBridge.invoke(arguments[0], arguments[1]).then(
       (value) => { window.dialogAnswer = { ok: true, value }; },
       (error) => { window.dialogAnswer = { ok: false, error }; });`,
    command,
    args,
  );
}

async function answer() {
  let result;
  await app.driver.wait(async () => (result = await app.driver.executeScript("return window.dialogAnswer")), 10000);
  return result;
}

before(async () => {
  try {
    execFileSync("xdotool", ["--version"], { stdio: "ignore" });
  } catch {
    throw new Error("these tests press keys in GTK's dialogs with xdotool: apt-get install -y xdotool");
  }
  app = await launchApp({
    prepare(paths) {
      mkdirSync(paths.testState, { recursive: true });
      writeFileSync(join(paths.testState, "real-dialogs"), "");
    },
  });
  xdotoolEnv = { ...process.env, DISPLAY: await ensureDisplay() };
  outside = join(app.paths.root, "outside");
  mkdirSync(outside, { recursive: true });
});
after(async () => {
  if (app) await app.quit();
});

test("a GTK message answers Cancel to Escape and Ok to Return", async () => {
  await start("plugin:dialog|message", { message: "Delete this batch?", title: "Real Question", buttons: "OkCancel" });
  focusWindow("Real Question");
  xdotool("key", "Escape");
  assert.deepEqual(await answer(), { ok: true, value: "Cancel" });

  await start("plugin:dialog|message", { message: "Delete this batch?", title: "Real Question", buttons: "OkCancel" });
  focusWindow("Real Question");
  xdotool("key", "Return");
  assert.deepEqual(await answer(), { ok: true, value: "Ok" });

  // A box with only OK closed with Escape also answers Cancel.
  await start("plugin:dialog|message", { message: "⚠️ Check the dates", title: "Real Notice", kind: "WARNING" });
  focusWindow("Real Notice");
  xdotool("key", "Escape");
  assert.deepEqual(await answer(), { ok: true, value: "Cancel" });
});

test("the GTK save dialog offers the default name and adds the filter's extension", async () => {
  await start("plugin:dialog|save", {
    options: {
      title: "Real Save",
      defaultPath: join(outside, "mybackup"),
      filters: [{ name: "Database Files", extensions: ["db"] }],
    },
  });
  focusWindow("Real Save");
  await pause(300);
  xdotool("key", "Return");
  const chosen = join(outside, "mybackup.db");
  assert.deepEqual(await answer(), { ok: true, value: chosen });

  const written = await app.invoke("plugin:fs|write_file", { bytes: [7, 8, 9] }, { headers: { path: encodeURIComponent(chosen) } });
  assert.deepEqual(written, { ok: true, value: null });
  assert.deepEqual(Array.from(readFileSync(chosen)), [7, 8, 9]);
});

test("the GTK save dialog asks before the added extension replaces a file", async () => {
  const existing = join(outside, "existing.db");
  writeFileSync(existing, "the only backup");
  const options = {
    title: "Real Save",
    defaultPath: join(outside, "existing"),
    filters: [{ name: "Database Files", extensions: ["db"] }],
  };

  // Declined: the question closes, the dialog comes back, and cancelling it answers null.
  await start("plugin:dialog|save", { options });
  focusWindow("Real Save");
  await pause(300);
  xdotool("key", "Return");
  await pause(800);
  assert.equal(await app.driver.executeScript("return window.dialogAnswer === undefined"), true, "answered without asking");
  focusWindow("Real Save");
  xdotool("key", "Escape");
  await pause(800);
  focusWindow("Real Save");
  await pause(300);
  xdotool("key", "Escape");
  assert.deepEqual(await answer(), { ok: true, value: null });
  assert.equal(readFileSync(existing, "utf8"), "the only backup");

  // Replaced on purpose: the question's second button.
  await start("plugin:dialog|save", { options });
  focusWindow("Real Save");
  await pause(300);
  xdotool("key", "Return");
  await pause(800);
  focusWindow("Real Save");
  xdotool("key", "Tab", "Return");
  assert.deepEqual(await answer(), { ok: true, value: existing });
});

test("a file typed into the GTK open dialog becomes readable for the run", async () => {
  const picked = join(outside, "pick me.db");
  writeFileSync(picked, "picked for real");
  assert.deepEqual(await app.invoke("plugin:fs|read_file", { path: picked }), {
    ok: false,
    error: `forbidden path: ${picked}`,
  });

  await start("plugin:dialog|open", { options: { title: "Real Open" } });
  focusWindow("Real Open");
  await pause(300);
  xdotool("key", "ctrl+l");
  xdotool("type", "--delay", "10", picked);
  await pause(300);
  xdotool("key", "Return");
  assert.deepEqual(await answer(), { ok: true, value: picked });

  const read = await app.invoke("plugin:fs|read_file", { path: picked });
  assert.equal(read.ok, true, read.error);
  assert.equal(Buffer.from(read.value.bytes).toString(), "picked for real");
});

test("closing the GTK open dialog with Escape answers null", async () => {
  await start("plugin:dialog|open", { options: { title: "Real Open" } });
  focusWindow("Real Open");
  await pause(300);
  xdotool("key", "Escape");
  assert.deepEqual(await answer(), { ok: true, value: null });
});
