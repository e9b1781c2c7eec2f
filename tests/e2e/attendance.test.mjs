// The attendance register in the real program: a day's sheet per course, saved whole in one
// statement, and the absence totals beside each student.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { setValue, eventually, openView, signIn, texts } from "./fees-support.mjs";
import { bannerText, waitForBanner as waitForBannerIn } from "./session.mjs";
import {
  ABSENT_ROW,
  AMBER,
  CREATE_ATTENDANCE,
  GREEN,
  RED,
  addCourse,
  addMarks,
  addStudent,
  clickButton,
  markStudent,
  openRegister,
  readSheet,
  save,
  setDate,
  storedDay,
  today,
  waitForBanner,
  waitForSheet,
} from "./attendance-support.mjs";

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

    await setValue(app, "select[name=attendance-course]", "DCA");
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
    await setValue(app, "select[name=attendance-course]", "Tally");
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
    await setValue(app, "select[name=attendance-course]", "Empty Course");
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
    await setValue(app, "select[name=attendance-course]", "DCA");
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

test("a day typed with a short year is refused at the save with the field named, and no mark is stored", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await addCourse(app, "DCA");
    await addStudent(app, { name: "Asha", course: "DCA" });
    await openRegister(app);
    await setValue(app, "select[name=attendance-course]", "DCA");
    await setDate(app, "0026-01-15");
    await waitForSheet(app, "DCA", "0026-01-15", (sheet) => sheet.rows.length === 1);
    await clickButton(app, "Save Attendance");
    await waitForBannerIn(app, ".attendance-register", "❌ Attendance Date must be a date between 01/01/2000 and", { partial: true });
    assert.match(await bannerText(app, ".attendance-register"), /, with the year in four digits: 15\/01\/0026 is not\.$/);
    await app.sql(CREATE_ATTENDANCE);
    assert.deepEqual(await app.select("SELECT count(*) AS n FROM attendance"), [{ n: 0 }]);
  } finally {
    await app.quit();
  }
});
