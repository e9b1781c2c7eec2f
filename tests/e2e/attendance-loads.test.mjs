// The attendance register in the real program while its sheets are slow to read: an answer for
// a course or day no longer chosen is never shown or saved, and a held-up read offers no save.

import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { dirname } from "node:path";
import { By } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { setValue, eventually, signIn, sleep } from "./fees-support.mjs";
import {
  addCourse,
  addStudent,
  holdDatabase,
  markStudent,
  openRegister,
  readSheet,
  save,
  setDate,
  today,
  waitForSheet,
} from "./attendance-support.mjs";

test("switching the course while a slow sheet is being read never shows or saves it under the wrong course", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await addCourse(app, "Big Batch");
    await addCourse(app, "Small Batch");
    // Enough students that reading them takes far longer than reading a small course.
    await app.sql(
      `INSERT INTO students (full_name, contact_number, course, admission_date, total_fee)
       WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000)
       SELECT 'Big Student ' || printf('%05d', i), '9000000000', 'Big Batch', '2026-01-10', 5000 FROM n`,
    );
    const small = [await addStudent(app, { name: "Small One", course: "Small Batch" }), await addStudent(app, { name: "Small Two", course: "Small Batch" })];

    await openRegister(app);
    // The big course first and the small one at once after: the big answer arrives last.
    await app.driver.executeScript(
      `const select = document.querySelector("select[name=attendance-course]");
       const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
       for (const course of ["Big Batch", "Small Batch"]) {
         setter.call(select, course);
         select.dispatchEvent(new Event("change", { bubbles: true }));
       }`,
    );
    // Watched until no load is under way (the document's data-loading mark): the big answer,
    // arriving last, has then come back, and the screen is seen once more after it.
    const seen = [];
    for (let loading = true, watchUntil = Date.now() + 60000; loading; await sleep(100)) {
      assert.ok(Date.now() < watchUntil, "the two loads did not end within 60 s");
      loading = await app.driver.executeScript("return document.documentElement.dataset.loading === 'true'");
      seen.push(
        await app.driver.executeScript(
          `const sheet = document.querySelector(".attendance-sheet");
           const rows = [...document.querySelectorAll(".attendance-table tbody tr[data-student-id]")];
           return { course: sheet ? sheet.dataset.course : null, rows: rows.length, names: rows.slice(0, 3).map((row) => row.querySelector(".attendance-name").innerText.trim()) };`,
        ),
      );
    }
    assert.equal(await app.driver.findElement(By.name("attendance-course")).getAttribute("value"), "Small Batch");
    const drawn = seen.filter((sheet) => sheet.course !== null);
    assert.ok(drawn.length > 0, "the small course's sheet was drawn");
    assert.deepEqual(
      drawn.filter((sheet) => sheet.course !== "Small Batch" || sheet.rows !== 2),
      [],
      "only the small course's two students are ever shown",
    );
    assert.deepEqual(drawn.at(-1).names, ["Small One", "Small Two"]);

    // Saving now writes the small course's day and nothing of the big one.
    await markStudent(app, small[0], "Absent");
    await waitForSheet(app, "Small Batch", today, (sheet) => sheet.rows[0].mark === "A");
    await save(app);
    assert.deepEqual(await app.select("SELECT student_id, course, date, status FROM attendance ORDER BY student_id"), [
      { student_id: small[0], course: "Small Batch", date: today, status: "A" },
      { student_id: small[1], course: "Small Batch", date: today, status: "P" },
    ]);
  } finally {
    await app.quit();
  }
});

test("while the day being read is held up, no marks are shown for it and nothing can be saved; a read that fails says so", async () => {
  const app = await launchApp({
    prepare: (paths) => {
      mkdirSync(dirname(paths.database), { recursive: true });
      execFileSync("sqlite3", [paths.database], { input: "PRAGMA journal_mode = DELETE;\nCREATE TABLE seed_marker (x);\n" });
    },
  });
  let lock;
  try {
    await signIn(app);
    await addCourse(app, "DCA");
    const asha = await addStudent(app, { name: "Asha Verma", course: "DCA" });
    await addStudent(app, { name: "Bilal Khan", course: "DCA" });
    await openRegister(app);
    await setValue(app, "select[name=attendance-course]", "DCA");
    await waitForSheet(app, "DCA", today, (sheet) => sheet.rows.length === 2);
    await markStudent(app, asha, "Absent");
    await waitForSheet(app, "DCA", today, (sheet) => sheet.rows[0].mark === "A");

    lock = await holdDatabase(app.paths.database);
    await setDate(app, "2026-02-01");
    await app.driver.wait(async () => app.driver.executeScript('return document.querySelector(".attendance-register").dataset.loading === "true"'), 10000, "the held load");
    const held = await readSheet(app);
    assert.deepEqual(
      { course: held.course, rows: held.rows.length, saveEnabled: held.saveEnabled, prompt: held.prompt },
      { course: null, rows: 0, saveEnabled: null, prompt: "Loading the attendance register..." },
    );
    // The host gives up after its busy timeout and the view says the day could not be read.
    await eventually(async () => (await readSheet(app)).prompt === "The attendance register could not be read.", 15000, "the failed read");
    await lock.release();
    lock = undefined;

    await setDate(app, today);
    // The day is read afresh: the mark never saved is gone with the sheet it was made on.
    const sheet = await waitForSheet(app, "DCA", today, (seen) => seen.rows.length === 2 && seen.saveEnabled === true);
    assert.deepEqual(sheet.rows.map((row) => row.mark), ["P", "P"]);
    assert.deepEqual(await app.select("SELECT COUNT(*) AS n FROM attendance"), [{ n: 0 }]);
  } finally {
    if (lock) lock.kill();
    await app.quit();
  }
});
