// The file and dialog services in the real program: whole files under the granted folders and
// at paths picked in a dialog, and the dialogs answered through the test executable's script.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { launchApp } from "./harness.mjs";

let app;
let outside;

before(async () => {
  app = await launchApp();
  // Beside the run's folders, so under none of HOME, the data folder or the local data folder.
  outside = join(app.paths.root, "outside");
  mkdirSync(outside, { recursive: true });
});
after(async () => {
  if (app) await app.quit();
});

const bytesOf = (text) => Array.from(Buffer.from(text, "utf8"));

function readFile(path, options) {
  return app.invoke("plugin:fs|read_file", options === undefined ? { path } : { path, options });
}

function writeFile(path, bytes, options) {
  const headers = { path: encodeURIComponent(path) };
  if (options !== undefined) headers.options = options;
  return app.invoke("plugin:fs|write_file", { bytes }, { headers });
}

function rawBytes(answer) {
  assert.equal(answer.ok, true, answer.error);
  assert.equal(answer.value.isArrayBuffer, true, "the answer reaches the page as an ArrayBuffer");
  return answer.value.bytes;
}

test("read_file with base folder 14 reads the database; with 15 it finds none", async () => {
  const load = await app.invoke("plugin:sql|load", { db: "sqlite:quelna_production.db" });
  assert.equal(load.ok, true, load.error);
  const bytes = rawBytes(await readFile("quelna_production.db", { baseDir: 14 }));
  assert.deepEqual(bytes, Array.from(readFileSync(app.paths.database)));
  assert.equal(Buffer.from(bytes.slice(0, 15)).toString(), "SQLite format 3");

  const local = await readFile("quelna_production.db", { baseDir: 15 });
  assert.equal(local.ok, false);
  assert.ok(
    local.error.startsWith(`failed to open file at path: ${join(app.paths.appLocalData, "quelna_production.db")} with error: `),
    local.error,
  );
});

test("a zero-byte file reads as an empty ArrayBuffer", async () => {
  const empty = join(app.paths.home, "empty.bin");
  writeFileSync(empty, "");
  assert.deepEqual(rawBytes(await readFile(empty)), []);
});

test("a path with spaces and non-ASCII letters reaches the service intact", async () => {
  const folder = join(app.paths.home, "Rāj Kumar files");
  mkdirSync(folder, { recursive: true });
  const target = join(folder, "सूची 1.csv");
  const written = await writeFile(target, bytesOf("id,name\n1,Rāj\n"));
  assert.deepEqual(written, { ok: true, value: null });
  assert.equal(readFileSync(target, "utf8"), "id,name\n1,Rāj\n");
  assert.deepEqual(rawBytes(await readFile(target)), bytesOf("id,name\n1,Rāj\n"));
  assert.deepEqual(rawBytes(await readFile(`file://${encodeURI(target)}`)), bytesOf("id,name\n1,Rāj\n"));
});

test("write_file without options, or with the text undefined, replaces a longer file whole", async () => {
  const target = join(app.paths.home, "replace.txt");
  writeFileSync(target, "a much longer earlier content that must go");
  assert.equal((await writeFile(target, bytesOf("short"), "undefined")).ok, true);
  assert.equal(readFileSync(target, "utf8"), "short");
  assert.equal((await writeFile(target, bytesOf("x"))).ok, true);
  assert.equal(readFileSync(target, "utf8"), "x");
  const appended = await writeFile(target, bytesOf("yz"), JSON.stringify({ append: true }));
  assert.equal(appended.ok, true, appended.error);
  assert.equal(readFileSync(target, "utf8"), "xyz");
});

test("a path with a parent step or of another scheme is refused before any file is touched", async () => {
  const kept = join(app.paths.home, "kept.txt");
  writeFileSync(kept, "kept");
  // Written out by hand: path.join would fold the step away.
  const traversal = await writeFile(`${app.paths.home}/sub/../kept.txt`, bytesOf("gone"));
  assert.deepEqual(traversal, {
    ok: false,
    error: "cannot traverse directory, rewrite the path without the use of `../`",
  });
  assert.equal(readFileSync(kept, "utf8"), "kept");
  assert.deepEqual(await readFile("https://example.com/x.db"), { ok: false, error: "URL is not a valid path" });
});

test("a file picked in the open dialog outside every granted folder is readable; typed, it is refused", async () => {
  const picked = join(outside, "restore me.db");
  const typed = join(outside, "never picked.db");
  writeFileSync(picked, "picked bytes");
  writeFileSync(typed, "typed bytes");
  assert.deepEqual(await readFile(picked), { ok: false, error: `forbidden path: ${picked}` });

  const before = app.dialogs.requests().length;
  app.dialogs.queue(picked);
  const filters = [{ name: "Database Files", extensions: ["db"] }];
  const open = await app.invoke("plugin:dialog|open", { options: { title: "Restore Backup", filters } });
  assert.deepEqual(open, { ok: true, value: picked });
  const request = app.dialogs.requests()[before];
  assert.equal(request.kind, "open");
  assert.equal(request.title, "Restore Backup");
  assert.deepEqual(request.filters, filters);
  assert.equal(request.multiple, false);

  assert.deepEqual(rawBytes(await readFile(picked)), bytesOf("picked bytes"));
  assert.deepEqual(await readFile(typed), { ok: false, error: `forbidden path: ${typed}` });
});

test("the save dialog adds the first filter's extension to a typed name and allows the path", async () => {
  const before = app.dialogs.requests().length;
  app.dialogs.queue(join(outside, "mybackup"));
  const options = {
    title: "Save Backup",
    defaultPath: "TarvoComputer_Backup_2026-12-16.db",
    filters: [{ name: "Database Files", extensions: ["db"] }],
  };
  const save = await app.invoke("plugin:dialog|save", { options });
  const chosen = join(outside, "mybackup.db");
  assert.deepEqual(save, { ok: true, value: chosen });
  assert.equal(existsSync(chosen), false, "the dialog itself creates no file");
  assert.deepEqual(app.dialogs.requests()[before], {
    kind: "save",
    title: "Save Backup",
    filters: options.filters,
    defaultPath: "TarvoComputer_Backup_2026-12-16.db",
    multiple: false,
    directory: false,
  });
  assert.equal((await writeFile(chosen, [0, 1, 2, 255])).ok, true);
  assert.deepEqual(Array.from(readFileSync(chosen)), [0, 1, 2, 255]);
});

test("a cancelled dialog answers null and allows nothing", async () => {
  app.dialogs.queue(null);
  assert.deepEqual(await app.invoke("plugin:dialog|save", { options: {} }), { ok: true, value: null });
  app.dialogs.queue(null);
  assert.deepEqual(await app.invoke("plugin:dialog|open", {}), { ok: true, value: null });
});

test("a confirmation question answers the pressed button; its default title is the product name", async () => {
  const before = app.dialogs.requests().length;
  app.dialogs.queue("Cancel");
  app.dialogs.queue("Ok");
  const question = { message: "Delete this course?", buttons: "OkCancel" };
  assert.deepEqual(await app.invoke("plugin:dialog|message", question), { ok: true, value: "Cancel" });
  assert.deepEqual(await app.invoke("plugin:dialog|message", question), { ok: true, value: "Ok" });
  assert.deepEqual(app.dialogs.requests()[before], {
    kind: "message",
    title: "tarvo-computer-app",
    message: "Delete this course?",
    level: "info",
    buttons: [
      { answer: "Ok", label: "OK" },
      { answer: "Cancel", label: "Cancel" },
    ],
  });
});

test("the page runs on while a message box is open, and the box answers when closed", async () => {
  const before = app.dialogs.requests().length;
  const returned = await app.driver.executeScript(`
    window.messageAnswer = undefined;
    window.hostBridge.invoke("plugin:dialog|message", { message: "✅ Saved" }).then((answer) => {
      window.messageAnswer = answer;
    });
    return "returned";`);
  assert.equal(returned, "returned");
  const requests = await app.dialogs.waitForRequests(before + 1);
  assert.equal(requests[before].message, "✅ Saved");
  // While the box is open the page's next calls are answered.
  const empty = join(app.paths.home, "while-open.txt");
  writeFileSync(empty, "still running");
  assert.deepEqual(rawBytes(await readFile(empty)), bytesOf("still running"));
  assert.equal(await app.driver.executeScript("return window.messageAnswer"), null);

  app.dialogs.queue("Ok");
  await app.driver.wait(async () => (await app.driver.executeScript("return window.messageAnswer")) === "Ok", 5000);
});
