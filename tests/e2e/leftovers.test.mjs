// What a killed run leaves: the start of the real program removes the temporary files of its
// writes from the data folders and the folders of its backup checks from the temporary folder,
// by their own names, and nothing that only looks like them.

import { test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, lstatSync, mkdirSync, mkdtempSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp, removeRunFolder } from "./harness.mjs";

function plantFile(path, text) {
  writeFileSync(path, text, { mode: 0o600 });
}

function plantCheckFolder(path, mode = 0o700) {
  mkdirSync(path);
  chmodSync(path, mode);
  plantFile(join(path, "backup.db"), "a copy being checked");
}

test("a start removes the temporary files and check folders an earlier run left, and nothing else", async () => {
  const root = mkdtempSync(join(tmpdir(), "qvx-e2e-"));
  const temporary = join(root, "tmp");
  const own = [];
  const kept = [];
  try {
    const app = await launchApp({
      root,
      env: { TMPDIR: temporary },
      prepare(paths) {
        mkdirSync(temporary, { mode: 0o700 });
        for (const folder of [paths.appData, paths.appLocalData]) mkdirSync(folder, { recursive: true, mode: 0o700 });
        for (const path of [
          join(paths.appData, ".quelna_production.db.0a1b2c3d.tmp"),
          join(paths.appData, ".quelna_production.before-restore-2026-03-14T09-30-00Z.db.12345678.tmp"),
          join(paths.appLocalData, ".quelna_production.db.fedcba98.tmp"),
        ]) {
          plantFile(path, "left by a killed write");
          own.push(path);
        }
        for (const path of [
          join(paths.appData, "quelna_production.db.0a1b2c3d.tmp"),
          join(paths.appData, ".quelna_production.db.0A1B2C3D.tmp"),
          join(paths.appData, ".notes.txt.0a1b2c3.tmp"),
          join(paths.home, ".quelna_production.db.0a1b2c3d.tmp"),
          join(temporary, ".quelna_production.db.0a1b2c3d.tmp"),
        ]) {
          plantFile(path, "not the program's");
          kept.push(path);
        }
        mkdirSync(join(paths.appData, ".folder.db.12345678.tmp"));
        kept.push(join(paths.appData, ".folder.db.12345678.tmp"));
        symlinkSync(join(paths.home, "nowhere"), join(paths.appData, ".link.db.12345678.tmp"));
        kept.push(join(paths.appData, ".link.db.12345678.tmp"));

        plantCheckFolder(join(temporary, "qvx-backup-check-a1B2c3"));
        own.push(join(temporary, "qvx-backup-check-a1B2c3"));
        plantCheckFolder(join(temporary, "qvx-backup-check-a1B2c"));
        plantCheckFolder(join(temporary, "qvx-backup-check-open00"), 0o755);
        plantCheckFolder(join(paths.appData, "qvx-backup-check-d4E5f6"));
        kept.push(
          join(temporary, "qvx-backup-check-a1B2c"),
          join(temporary, "qvx-backup-check-open00"),
          join(paths.appData, "qvx-backup-check-d4E5f6"),
        );
      },
    });
    try {
      // The page is up: the services, and what they clear away at start, are set up before it loads.
      for (const path of own) assert.equal(existsSync(path), false, `${path} stayed`);
      for (const path of kept) assert.doesNotThrow(() => lstatSync(path), `${path} was removed`);
      assert.equal(readFileSync(join(app.paths.appData, ".quelna_production.db.0A1B2C3D.tmp"), "utf8"), "not the program's");
    } finally {
      await app.quit();
    }
  } finally {
    removeRunFolder(root);
  }
});
