// A backup written to a name where a link stands: the program writes the picked name itself and
// never where the link leads; a link that another user put there, or any link in a shared
// sticky folder, fails the export and leaves everything as it was.

import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, lstatSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { dialogSteps, openView, signIn } from "./session.mjs";

const anotherUser = 4242;
const saved = "✅ Backup saved successfully!";
const failed = "❌ Failed to backup database.";
const notes = "the user's own notes";

async function exportTo(app, path) {
  const dialogs = dialogSteps(app);
  await app.driver.findElement(By.css('[data-backup-action="export"]')).click();
  await dialogs.next("save", path);
  return (await dialogs.next("message", "Ok")).message;
}

function isSqliteFile(path) {
  return readFileSync(path).subarray(0, 16).toString("latin1") === "SQLite format 3\0";
}

test("an export over a link writes the picked name itself, and refuses another user's link or one in a shared folder", async (t) => {
  const asRoot = process.getuid() === 0;
  const app = await launchApp();
  try {
    const { paths } = app;
    const notesFile = join(paths.home, "notes.txt");
    writeFileSync(notesFile, notes, { mode: 0o644 });
    const shared = join(paths.root, "shared");
    mkdirSync(shared);
    chmodSync(shared, 0o1777);
    await signIn(app);
    await openView(app, "Database Backups", "Administration");
    await app.driver.wait(until.elementLocated(By.css(".backup-panel")), 10000);

    const refused = [join(shared, "own-link.db")];
    symlinkSync(notesFile, refused[0]);
    if (asRoot) {
      for (const name of ["planted.db", "planted-elsewhere.db"]) {
        const link = join(shared, name);
        symlinkSync(name === "planted.db" ? notesFile : join(paths.root, "his.db"), link);
        execFileSync("chown", ["-h", `${anotherUser}:${anotherUser}`, link]);
        refused.push(link);
      }
    } else {
      t.diagnostic("another user's link needs root to be made; only the user's own link in the shared folder was tried");
    }
    for (const link of refused) {
      assert.equal(await exportTo(app, link), failed, link);
      assert.ok(lstatSync(link).isSymbolicLink(), `${link} was replaced`);
    }
    assert.throws(() => lstatSync(join(paths.root, "his.db")), "a file was made where the link leads");

    // The user's own link in a folder of theirs is replaced by the backup; a free name in the
    // shared folder is written, the user's alone.
    const ownLink = join(paths.home, "current.db");
    symlinkSync(notesFile, ownLink);
    const freeName = join(shared, "backup.db");
    for (const path of [ownLink, freeName]) {
      assert.equal(await exportTo(app, path), saved, path);
      const written = lstatSync(path);
      assert.ok(written.isFile(), `${path} is not a file`);
      assert.equal(written.uid, process.getuid());
      assert.equal(written.mode & 0o7777, 0o600);
      assert.ok(isSqliteFile(path), `${path} holds no database`);
    }
    assert.equal(readFileSync(notesFile, "utf8"), notes);
    assert.equal(lstatSync(notesFile).mode & 0o7777, 0o644);
  } finally {
    await app.quit();
  }
});
