// The attendance register in the real program: a day's sheet per course, saved whole in one
// statement, the absence totals beside each student, and sheets that never show or save under
// a course or day other than the one chosen.

import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import { dirname } from "node:path";
import { By } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { chooseOption, eventually, openView, signIn, sleep, texts } from "./fees-support.mjs";

const today = new Date().toISOString().slice(0, 10);

const CREATE_ATTENDANCE = `CREATE TABLE IF NOT EXISTS attendance (
  id INTEGER PRIMARY KEY AUTOINCREMENT, student_id INTEGER NOT NULL, course TEXT NOT NULL,
  date TEXT NOT NULL, status TEXT NOT NULL, UNIQUE(student_id, course, date))`;

// ---- seeding through the real SQL service ----------------------------------------------------

async function addCourse(app, title) {
  await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ($1, 'PGDCA', '3 Months', 5000)", [title]);
}

async function addStudent(app, { name, course, phone = "9000000000", whatsapp = null }) {
  const [, id] = await app.sql(
    "INSERT INTO students (full_name, contact_number, whatsapp, course, admission_date, total_fee) VALUES ($1, $2, $3, $4, '2026-01-10', 5000)",
    [name, phone, whatsapp, course],
  );
  return id;
}

async function addMarks(app, rows) {
  await app.sql(CREATE_ATTENDANCE);
  for (const [studentId, course, date, status] of rows) {
    await app.sql("INSERT INTO attendance (student_id, course, date, status) VALUES ($1, $2, $3, $4)", [studentId, course, date, status]);
  }
}

const storedDay = (app, course, date) =>
  app.select("SELECT student_id, status FROM attendance WHERE course = $1 AND date = $2 ORDER BY student_id", [course, date]);

// ---- reading and driving the register --------------------------------------------------------

async function openRegister(app) {
  await openView(app, "Attendance");
  await eventually(async () => (await texts(app, "select[name=attendance-course] option")).length > 1, 10000, "the course choices");
}

// The sheet as drawn: its course and day, and per row name, phone, mark, badge text, badge and
// row colours; read in one step so a redraw cannot fall between the rows.
async function readSheet(app) {
  return app.driver.executeScript(`
    const sheet = document.querySelector(".attendance-sheet");
    const prompt = document.querySelector(".attendance-prompt");
    const save = document.querySelector("[data-action=save-attendance]");
    return {
      course: sheet ? sheet.dataset.course : null,
      date: sheet ? sheet.dataset.date : null,
      prompt: prompt ? prompt.innerText.trim() : null,
      saveEnabled: save ? !save.disabled : null,
      rows: [...document.querySelectorAll(".attendance-table tbody tr[data-student-id]")].map((row) => {
        const badge = row.querySelector(".attendance-absences span");
        return {
          id: Number(row.dataset.studentId),
          name: row.querySelector(".attendance-name").innerText.trim(),
          phone: row.querySelector(".attendance-phone").innerText.trim(),
          mark: row.dataset.mark,
          pressed: [...row.querySelectorAll("button[aria-pressed=true]")].map((button) => button.innerText.trim()),
          badge: badge.innerText.trim(),
          badgeColours: [getComputedStyle(badge).backgroundColor, getComputedStyle(badge).color, getComputedStyle(badge).borderTopColor],
          rowBackground: getComputedStyle(row).backgroundColor,
        };
      }),
    };`);
}

async function waitForSheet(app, course, date, predicate = () => true, what = `the sheet of ${course} on ${date}`) {
  return eventually(async () => {
    const sheet = await readSheet(app);
    return sheet.course === course && sheet.date === date && !sheet.rows.some((row) => row.mark === undefined) && predicate(sheet) ? sheet : false;
  }, 15000, what);
}

async function setDate(app, date) {
  await app.driver.executeScript(
    `const field = document.querySelector("input[name=attendance-date]");
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, arguments[0]);
     field.dispatchEvent(new Event("input", { bubbles: true }));`,
    date,
  );
}

async function markStudent(app, studentId, label) {
  await app.driver.findElement(By.xpath(`//tr[@data-student-id='${studentId}']//button[normalize-space()='${label}']`)).click();
}

async function clickButton(app, label) {
  await app.driver.findElement(By.xpath(`//div[contains(@class,'attendance-register')]//button[normalize-space()='${label}']`)).click();
}

async function bannerText(app) {
  const [text] = await texts(app, ".attendance-register .status-banner");
  return text === undefined ? "" : text.trim();
}

async function waitForBanner(app, expected) {
  await eventually(async () => (await bannerText(app)) === expected, 10000, `the banner "${expected}"`);
}

async function save(app) {
  await clickButton(app, "Save Attendance");
  await waitForBanner(app, "✅ Attendance saved successfully!");
}

const GREEN = ["rgb(220, 252, 231)", "rgb(21, 128, 61)", "rgb(134, 239, 172)"];
const AMBER = ["rgb(254, 248, 238)", "rgb(180, 83, 9)", "rgb(253, 230, 138)"];
const RED = ["rgb(254, 226, 226)", "rgb(185, 28, 28)", "rgb(252, 165, 165)"];
const ABSENT_ROW = "rgb(255, 241, 242)";

// ---- the tests -------------------------------------------------------------------------------

test("a day's sheet: everyone present at first, saved as one row each, saved again as the last marks, with totals over every date", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await addCourse(app, "DCA");
    await addCourse(app, "Tally");
    const asha = await addStudent(app, { name: "Asha Verma", course: "DCA", phone: "9111111111", whatsapp: "" });
    const bilal = await addStudent(app, { name: "Bilal Khan", course: "DCA", phone: "9222222222", whatsapp: "9333333333" });
    const chitra = await addStudent(app, { name: "Chitra Rao", course: "DCA", phone: "9444444444" });
    const dina = await addStudent(app, { name: "Dina Shah", course: "DCA" });
    const dev = await addStudent(app, { name: "Dev Patel", course: "Tally" });
    // Past days only: four absences for Asha (and one under another course, which does not
    // count), three for Bilal, one for Chitra on a day when she alone has a row.
    await addMarks(app, [
      [asha, "DCA", "2026-01-01", "A"],
      [asha, "DCA", "2026-01-02", "A"],
      [asha, "DCA", "2026-01-03", "A"],
      [asha, "DCA", "2026-01-04", "A"],
      [asha, "Tally", "2026-01-01", "A"],
      [bilal, "DCA", "2026-01-01", "P"],
      [bilal, "DCA", "2026-01-02", "A"],
      [bilal, "DCA", "2026-01-03", "A"],
      [bilal, "DCA", "2026-01-04", "A"],
      [chitra, "DCA", "2026-01-05", "A"],
    ]);

    await openRegister(app);
    assert.equal(await app.driver.findElement(By.name("attendance-date")).getAttribute("value"), today);
    assert.deepEqual(await texts(app, "select[name=attendance-course] option"), ["-- Choose Course --", "DCA", "Tally"]);
    assert.equal((await readSheet(app)).prompt, "Select a course to load the attendance register");

    await chooseOption(app, "select[name=attendance-course]", "DCA");
    let sheet = await waitForSheet(app, "DCA", today);
    assert.deepEqual(
      sheet.rows.map(({ name, phone, mark, pressed, badge, badgeColours }) => [name, phone, mark, pressed, badge, badgeColours]),
      [
        ["Asha Verma", "9111111111", "P", ["Present"], "⚠️ 4 Total Absences", RED],
        ["Bilal Khan", "9333333333", "P", ["Present"], "⚠️ 3 Total Absences", AMBER],
        ["Chitra Rao", "9444444444", "P", ["Present"], "⚠️ 1 Total Absence", AMBER],
        ["Dina Shah", "9000000000", "P", ["Present"], "🟢 Regular", GREEN],
      ],
    );
    assert.deepEqual(await storedDay(app, "DCA", today), [], "opening a day writes nothing");

    // Saving a day never saved writes one present row per student.
    await save(app);
    assert.deepEqual(await storedDay(app, "DCA", today), [asha, bilal, chitra, dina].map((id) => ({ student_id: id, status: "P" })));

    // An absence marked on screen changes the row at once but the badge only once saved.
    await markStudent(app, dina, "Absent");
    sheet = await waitForSheet(app, "DCA", today, (s) => s.rows[3].mark === "A");
    assert.deepEqual(sheet.rows[3].pressed, ["Absent"]);
    assert.equal(sheet.rows[3].rowBackground, ABSENT_ROW);
    assert.equal(sheet.rows[3].badge, "🟢 Regular");
    await save(app);
    sheet = await waitForSheet(app, "DCA", today, (s) => s.rows[3].badge === "⚠️ 1 Total Absence", "Dina's total read again");
    assert.deepEqual(sheet.rows[3].badgeColours, AMBER);

    // Saved again with other marks: still one row per student, holding the last mark.
    await clickButton(app, "Mark All Absent");
    await waitForSheet(app, "DCA", today, (s) => s.rows.every((row) => row.mark === "A"));
    await markStudent(app, dina, "Present");
    await save(app);
    assert.deepEqual(await storedDay(app, "DCA", today), [
      { student_id: asha, status: "A" },
      { student_id: bilal, status: "A" },
      { student_id: chitra, status: "A" },
      { student_id: dina, status: "P" },
    ]);
    sheet = await waitForSheet(app, "DCA", today, (s) => s.rows[0].badge === "⚠️ 5 Total Absences");
    assert.deepEqual(
      sheet.rows.map((row) => row.badge),
      ["⚠️ 5 Total Absences", "⚠️ 4 Total Absences", "⚠️ 2 Total Absences", "🟢 Regular"],
    );
    await checkViewFits(app, "attendance");

    // A day on which only Chitra has a row shows her mark and present for the others; the
    // totals are the same whatever the day.
    await setDate(app, "2026-01-05");
    sheet = await waitForSheet(app, "DCA", "2026-01-05");
    assert.deepEqual(
      sheet.rows.map((row) => [row.name, row.mark, row.badge]),
      [
        ["Asha Verma", "P", "⚠️ 5 Total Absences"],
        ["Bilal Khan", "P", "⚠️ 4 Total Absences"],
        ["Chitra Rao", "A", "⚠️ 2 Total Absences"],
        ["Dina Shah", "P", "🟢 Regular"],
      ],
    );
    assert.equal(sheet.rows[2].rowBackground, ABSENT_ROW);

    // Another course lists only its own students.
    await chooseOption(app, "select[name=attendance-course]", "Tally");
    sheet = await waitForSheet(app, "Tally", "2026-01-05");
    assert.deepEqual(sheet.rows.map((row) => [row.id, row.badge]), [[dev, "🟢 Regular"]]);

    // With the date cleared there is no sheet to mark and nothing to save.
    const before = await app.select("SELECT COUNT(*) AS n FROM attendance");
    await setDate(app, "");
    sheet = await eventually(async () => {
      const seen = await readSheet(app);
      return seen.course === null ? seen : false;
    }, 5000, "no sheet without a date");
    assert.equal(sheet.saveEnabled, null);
    assert.equal(sheet.rows.length, 0);
    assert.deepEqual(await app.select("SELECT COUNT(*) AS n FROM attendance"), before);
    assert.deepEqual(await app.select("SELECT COUNT(*) AS n FROM attendance WHERE date = ''"), [{ n: 0 }]);

    // A course without students says so.
    await addCourse(app, "Empty Course");
    await openView(app, "Student Directory");
    await openRegister(app);
    await chooseOption(app, "select[name=attendance-course]", "Empty Course");
    await eventually(async () => (await readSheet(app)).prompt === "No students enrolled in Empty Course yet.", 10000, "the empty course line");
  } finally {
    await app.quit();
  }
});

test("a save refused part-way leaves the whole day as it was and says so", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await addCourse(app, "DCA");
    const ids = [];
    for (const name of ["Asha", "Bilal", "Chitra", "Dina"]) ids.push(await addStudent(app, { name, course: "DCA" }));
    await addMarks(app, [[ids[0], "DCA", today, "P"]]);
    // The third student's row is refused, after two rows of the same save went in.
    await app.sql(
      `CREATE TRIGGER refuse_third BEFORE INSERT ON attendance WHEN NEW.student_id = ${ids[2]}
       BEGIN SELECT RAISE(ABORT, 'third row refused'); END`,
    );

    await openRegister(app);
    await chooseOption(app, "select[name=attendance-course]", "DCA");
    await waitForSheet(app, "DCA", today, (sheet) => sheet.rows.length === 4);
    await clickButton(app, "Mark All Absent");
    await waitForSheet(app, "DCA", today, (sheet) => sheet.rows.every((row) => row.mark === "A"));
    await clickButton(app, "Save Attendance");
    await waitForBanner(app, "❌ Failed to save attendance.");
    assert.deepEqual(await storedDay(app, "DCA", today), [{ student_id: ids[0], status: "P" }]);
    // The marks on screen stay for another try.
    assert.ok((await readSheet(app)).rows.every((row) => row.mark === "A"));

    await app.sql("DROP TRIGGER refuse_third");
    await save(app);
    assert.deepEqual(await storedDay(app, "DCA", today), ids.map((id) => ({ student_id: id, status: "A" })));
  } finally {
    await app.quit();
  }
});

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
    const seen = [];
    const watchUntil = Date.now() + 6000;
    while (Date.now() < watchUntil) {
      const sheet = await readSheet(app);
      seen.push({ course: sheet.course, rows: sheet.rows.length, names: sheet.rows.slice(0, 3).map((row) => row.name) });
      await sleep(100);
    }
    const drawn = seen.filter((sheet) => sheet.course !== null);
    assert.ok(drawn.length > 0, "the small course's sheet was drawn");
    assert.deepEqual(
      drawn.filter((sheet) => sheet.course !== "Small Batch" || sheet.rows !== 2),
      [],
      "only the small course's two students are ever shown",
    );
    assert.deepEqual(drawn.at(-1).names, ["Small One", "Small Two"]);

    // A mark made on the small course, then the big course chosen: while it is read, the small
    // sheet is gone and there is nothing to save.
    await markStudent(app, small[0], "Absent");
    await waitForSheet(app, "Small Batch", today, (sheet) => sheet.rows[0].mark === "A");
    const whileReading = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const select = document.querySelector("select[name=attendance-course]");
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, "Big Batch");
       select.dispatchEvent(new Event("change", { bubbles: true }));
       setTimeout(() => {
         const sheet = document.querySelector(".attendance-sheet");
         const save = document.querySelector("[data-action=save-attendance]");
         if (save && !save.disabled) save.click();
         done({ course: sheet ? sheet.dataset.course : null, rows: document.querySelectorAll(".attendance-table tbody tr[data-student-id]").length, saveEnabled: save ? !save.disabled : null });
       }, 30);`,
    );
    assert.deepEqual(whileReading, { course: null, rows: 0, saveEnabled: null });
    await eventually(
      async () =>
        app.driver.executeScript(
          `const sheet = document.querySelector(".attendance-sheet");
           return !!sheet && sheet.dataset.course === "Big Batch" && document.querySelectorAll(".attendance-table tbody tr[data-student-id]").length === 12000;`,
        ),
      30000,
      "the big course's sheet",
    );
    assert.deepEqual(await app.select("SELECT COUNT(*) AS n FROM attendance"), [{ n: 0 }], "nothing was saved");
  } finally {
    await app.quit();
  }
});

// Another program takes the database's write lock; on a rollback-journal file that keeps every
// reader out until it lets go.
async function holdDatabase(path) {
  const holder = spawn("sqlite3", [path], { stdio: ["pipe", "pipe", "pipe"] });
  let output = "";
  holder.stdout.on("data", (chunk) => (output += chunk));
  holder.stdin.write("BEGIN EXCLUSIVE;\nUPDATE courses SET fees = fees;\n.print locked\n");
  await eventually(async () => output.includes("locked"), 5000, "the lock");
  return {
    async release() {
      holder.stdin.end("ROLLBACK;\n.quit\n");
      await new Promise((done) => holder.on("exit", done));
    },
    kill: () => holder.kill(),
  };
}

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
    await chooseOption(app, "select[name=attendance-course]", "DCA");
    await waitForSheet(app, "DCA", today, (sheet) => sheet.rows.length === 2);
    await markStudent(app, asha, "Absent");
    await waitForSheet(app, "DCA", today, (sheet) => sheet.rows[0].mark === "A");

    lock = await holdDatabase(app.paths.database);
    await setDate(app, "2026-02-01");
    await sleep(500);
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
