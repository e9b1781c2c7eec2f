// What a killed run leaves: nothing of a write under way, and the start of the real program
// removes the temporary files of its writes from the data folders and the folders of its
// backup checks from the temporary folder, by their own names, and nothing that only looks
// like them.

import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  chmodSync,
  existsSync,
  lstatSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { launchApp, programProcesses, removeRunFolder } from "./harness.mjs";
import { dialogSteps, openView, signIn } from "./session.mjs";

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

// The program ended by the kernel in the middle of an export over an older backup: a limit on
// the size of the files it may write (prlimit), met by the export's write, raises SIGXFSZ,
// which the program does not handle, so it ends on the spot as under SIGKILL. Over fetch: the
// extension hands the database read for the export to the page in a memory file, whose size
// the same limit would meet first.
test("a program killed while an export replaces an older backup leaves the older backup whole and nothing beside it, and the next start finds nothing to remove", async () => {
  const root = mkdtempSync(join(tmpdir(), "qvx-e2e-"));
  const fileLimit = 1 << 20;
  try {
    const backups = join(root, "home", "Backups");
    const older = join(backups, "TarvoComputer_Backup_2026-03-14.db");
    const app = await launchApp({ root, bridge: "fetch" });
    try {
      mkdirSync(backups, { recursive: true });
      writeFileSync(older, "an older backup", { mode: 0o600 });
      await signIn(app);
      // A database of some megabytes, then every committed page folded into its file, so that
      // the export's own checkpoint has nothing left to write under the limit.
      await app.sql(
        "INSERT INTO expenses (amount, category, date, remarks) VALUES (1, 'Rent', '2026-03-01', hex(randomblob(1500000)))",
      );
      await openView(app, "Database Backups", "Administration");
      await app.driver.wait(until.elementLocated(By.css(".backup-panel")), 10000);
      await app.select("PRAGMA wal_checkpoint(TRUNCATE)");
      assert.ok(statSync(app.paths.database).size > 2 * fileLimit, "the database is smaller than the export that is cut");

      const { program } = programProcesses(app);
      assert.ok(program, "the program's process was not found");
      execFileSync("prlimit", [`--pid=${program.pid}`, `--fsize=${fileLimit}`]);
      const dialogs = dialogSteps(app);
      await app.driver.findElement(By.css('[data-backup-action="export"]')).click();
      await dialogs.next("save", older);
      assert.equal(await app.exitStatus(30000), 128 + 25, "the program was not ended by SIGXFSZ");
    } finally {
      await app.quit().catch(() => {});
    }
    assert.deepEqual(readdirSync(backups), ["TarvoComputer_Backup_2026-03-14.db"]);
    assert.equal(readFileSync(older, "utf8"), "an older backup");
    const dataFolderNames = () => readdirSync(app.paths.appData).filter((name) => name.endsWith(".tmp"));
    assert.deepEqual(dataFolderNames(), []);

    const again = await launchApp({ root });
    try {
      await signIn(again);
      assert.deepEqual(readdirSync(backups), ["TarvoComputer_Backup_2026-03-14.db"]);
      assert.deepEqual(dataFolderNames(), []);
      assert.deepEqual(await again.select("SELECT amount, category FROM expenses"), [{ amount: 1, category: "Rent" }]);
    } finally {
      await again.quit();
    }
  } finally {
    removeRunFolder(root);
  }
});

test("a program killed during a restore, in the check of the backup or while it keeps the database it replaces, leaves the database whole, and the next start removes the check's folder", async () => {
  const root = mkdtempSync(join(tmpdir(), "qvx-e2e-"));
  const temporary = join(root, "tmp");
  const env = { TMPDIR: temporary };
  const fileLimit = 1 << 20;
  const restoreQuestion =
    "⚠️ DANGER ZONE: This will OVERWRITE all your current application data. Are you absolutely sure you want to proceed?";
  const checkFolders = () => readdirSync(temporary).filter((name) => name.startsWith("qvx-backup-check-"));
  const leftInDataFolder = (paths) =>
    readdirSync(paths.appData).filter((name) => name.endsWith(".tmp") || name.includes("before-restore"));
  try {
    mkdirSync(temporary, { mode: 0o700 });
    const backups = join(root, "home", "Backups");
    const small = join(backups, "small.db");
    const large = join(backups, "large.db");
    const cases = [
      // A small backup passes its check; keeping the large database it replaces meets the limit.
      { name: "while keeping the replaced database", backup: small, checkFoldersLeft: 0 },
      // A large backup meets the limit in the copy its check makes.
      { name: "in the check", backup: large, checkFoldersLeft: 1 },
    ];
    for (const [index, c] of cases.entries()) {
      const app = await launchApp({ root, env, bridge: "fetch" });
      try {
        await signIn(app);
        await openView(app, "Database Backups", "Administration");
        await app.driver.wait(until.elementLocated(By.css(".backup-panel")), 10000);
        const dialogs = dialogSteps(app);
        const exportTo = async (path) => {
          await app.driver.findElement(By.css('[data-backup-action="export"]')).click();
          await dialogs.next("save", path);
          assert.equal((await dialogs.next("message", "Ok")).message, "✅ Backup saved successfully!");
        };
        if (index === 0) {
          mkdirSync(backups, { recursive: true });
          await exportTo(small);
          await app.sql(
            "INSERT INTO expenses (amount, category, date, remarks) VALUES (1, 'Rent', '2026-03-01', hex(randomblob(1500000)))",
          );
          await exportTo(large);
        }
        await app.select("PRAGMA wal_checkpoint(TRUNCATE)");
        assert.ok(statSync(small).size < fileLimit && statSync(large).size > 2 * fileLimit, "the backups' sizes do not fit the case");

        const { program } = programProcesses(app);
        assert.ok(program, "the program's process was not found");
        execFileSync("prlimit", [`--pid=${program.pid}`, `--fsize=${fileLimit}`]);
        await app.driver.findElement(By.css('[data-backup-action="restore"]')).click();
        assert.equal((await dialogs.next("message", "Ok")).message, restoreQuestion);
        await dialogs.next("open", c.backup);
        assert.equal(await app.exitStatus(30000), 128 + 25, `${c.name}: the program was not ended by SIGXFSZ`);
      } finally {
        await app.quit().catch(() => {});
      }
      assert.deepEqual(leftInDataFolder(app.paths), [], c.name);
      assert.equal(checkFolders().length, c.checkFoldersLeft, c.name);

      const again = await launchApp({ root, env, bridge: "fetch" });
      try {
        await signIn(again);
        assert.deepEqual(checkFolders(), [], `${c.name}: the next start left the check's folder`);
        assert.deepEqual(leftInDataFolder(again.paths), [], c.name);
        assert.deepEqual(await again.select("SELECT amount, category FROM expenses"), [{ amount: 1, category: "Rent" }], c.name);
        assert.deepEqual(await again.select("PRAGMA integrity_check"), [{ integrity_check: "ok" }], c.name);
      } finally {
        await again.quit();
      }
    }
  } finally {
    removeRunFolder(root);
  }
});
