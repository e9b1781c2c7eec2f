// The exam board in the real program: papers scheduled for a course, one graded score per
// student and paper, the refusal above the maximum, the guarded delete, and the roles that
// reach the board.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { chooseOption, dialogMessages, eventually, openView, replaceText, signIn, sleep, texts } from "./fees-support.mjs";

const today = new Date().toISOString().slice(0, 10);

async function addCourse(app, title) {
  await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ($1, 'PGDCA', '3 Months', 5000)", [title]);
}

async function addStudent(app, name, course) {
  const [, id] = await app.sql(
    "INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ($1, '9000000000', $2, '2026-01-10', 5000)",
    [name, course],
  );
  return id;
}

// The labels as written (the kit draws them in capitals).
const labelTexts = async (app) =>
  app.driver.executeScript("return [...document.querySelectorAll('.score-entry-form label > span')].map((label) => label.textContent);");

const fieldValue = async (app, css) => app.driver.findElement(By.css(css)).getAttribute("value");

async function bannerText(app) {
  const [text] = await texts(app, ".exam-board .status-banner");
  return text === undefined ? "" : text.trim();
}

async function waitForBanner(app, expected) {
  await eventually(async () => (await bannerText(app)) === expected, 10000, `the banner "${expected}"`);
}

async function scheduleExam(app, { name, course, maxMarks, date }) {
  await replaceText(app, ".exam-schedule-form input[name=exam_name]", name);
  if (course) await chooseOption(app, ".exam-schedule-form select[name=course_title]", course);
  await replaceText(app, ".exam-schedule-form input[name=max_marks]", String(maxMarks));
  await app.driver.executeScript(
    `const field = document.querySelector(".exam-schedule-form input[name=exam_date]");
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, arguments[0]);
     field.dispatchEvent(new Event("input", { bubbles: true }));`,
    date,
  );
  await app.driver.findElement(By.css(".exam-schedule-form button[type=submit]")).click();
}

async function enterScore(app, studentId, marks) {
  await chooseOption(app, ".score-entry-form select[name=student_id]", String(studentId));
  await replaceText(app, ".score-entry-form input[name=marks_obtained]", String(marks));
  await app.driver.findElement(By.css(".score-entry-form button[type=submit]")).click();
}

// The ledger as drawn: name, score text, grade, status, and the grade's and row's colours.
async function ledgerRows(app) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll(".score-ledger tbody tr")].map((row) => {
       const grade = row.querySelector(".score-grade");
       if (!grade) return { empty: row.innerText.trim() };
       return {
         name: row.querySelector(".score-student").innerText.trim(),
         score: row.querySelector(".score-marks").innerText.replace(/\\s+/g, " ").trim(),
         grade: grade.innerText.trim(),
         status: row.querySelector(".score-status").innerText.trim(),
         gradeColour: getComputedStyle(grade).color,
         rowBackground: getComputedStyle(row).backgroundColor,
       };
     });`,
  );
}

async function waitForLedger(app, predicate, what) {
  return eventually(async () => {
    const rows = await ledgerRows(app);
    return predicate(rows) ? rows : false;
  }, 10000, what);
}

const syncButtonEnabled = async (app) => app.driver.findElement(By.css(".score-entry-form button[type=submit]")).isEnabled();

const storedScores = (app) => app.select("SELECT exam_id, student_id, marks_obtained, grade, status FROM erp_exam_marks ORDER BY id");

const EMPTY_LEDGER = [{ empty: "📝 No score cards submitted for this exam checkpoint yet." }];

test("papers are scheduled, scores recorded once per student and graded, refused above the maximum and deleted after the question", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await addCourse(app, "Tally");
    await addCourse(app, "DCA");
    const asha = await addStudent(app, "Asha Verma", "DCA");
    const bilal = await addStudent(app, "Bilal Khan", "DCA");
    await addStudent(app, "Dev Patel", "Tally");

    await openView(app, "Exam & Marks");
    await eventually(async () => (await fieldValue(app, "select[name=course_title]")) === "DCA", 10000, "the first course preset");
    assert.deepEqual(await texts(app, "select[name=exam_id] option"), ["-- Choose Target Exam --"]);
    assert.equal(await fieldValue(app, "input[name=max_marks]"), "100");
    assert.equal(await fieldValue(app, "input[name=exam_date]"), today);
    assert.equal(await syncButtonEnabled(app), false, "no paper chosen: nothing to score");
    assert.deepEqual(await ledgerRows(app), EMPTY_LEDGER);

    await scheduleExam(app, { name: "  DCA Theory  ", maxMarks: 50, date: "2026-03-01" });
    await waitForBanner(app, "✅ Examination paper registered successfully!");
    const [{ id: theory }] = await app.select("SELECT id FROM erp_exams");
    assert.deepEqual(await app.select("SELECT exam_name, course_title, max_marks, exam_date FROM erp_exams"), [
      { exam_name: "DCA Theory", course_title: "DCA", max_marks: 50, exam_date: "2026-03-01" },
    ]);
    assert.deepEqual(
      [await fieldValue(app, "input[name=exam_name]"), await fieldValue(app, "select[name=course_title]"), await fieldValue(app, "input[name=max_marks]"), await fieldValue(app, "input[name=exam_date]")],
      ["", "DCA", "100", today],
      "the form starts afresh",
    );
    // The only paper is chosen, and only its course's students are offered.
    await eventually(async () => (await fieldValue(app, "select[name=exam_id]")) === String(theory), 10000, "the new paper chosen");
    await eventually(async () => (await texts(app, "select[name=student_id] option")).length === 3, 10000, "the candidates");
    assert.deepEqual(await texts(app, "select[name=student_id] option"), ["-- Choose Enrolled Student --", "Asha Verma", "Bilal Khan"]);
    assert.deepEqual(await labelTexts(app), ["Select Eligible Candidate", "Marks Obtained (Max: 50)"]);
    assert.equal(await syncButtonEnabled(app), true);

    // Exactly 85 % is the top grade; a second score for the same student replaces the first.
    await enterScore(app, asha, 42.5);
    await waitForBanner(app, "🎉 Student mark sheet record synchronized!");
    let rows = await waitForLedger(app, (list) => list[0]?.grade === "A+", "Asha's first score");
    assert.deepEqual(rows, [
      { name: "Asha Verma", score: "42.5 / 50", grade: "A+", status: "Pass", gradeColour: "rgb(37, 99, 235)", rowBackground: "rgba(0, 0, 0, 0)" },
    ]);
    assert.equal(await fieldValue(app, "select[name=student_id]"), "", "the score form is emptied");
    assert.equal(await fieldValue(app, "input[name=marks_obtained]"), "");

    await enterScore(app, asha, 19.5);
    rows = await waitForLedger(app, (list) => list[0]?.grade === "F", "Asha's second score");
    assert.deepEqual(rows, [
      { name: "Asha Verma", score: "19.5 / 50", grade: "F", status: "Fail / Re-test", gradeColour: "rgb(220, 38, 38)", rowBackground: "rgb(255, 245, 245)" },
    ]);
    assert.deepEqual(await storedScores(app), [{ exam_id: theory, student_id: asha, marks_obtained: 19.5, grade: "F", status: "Fail / Re-test" }]);

    // Above the maximum: refused with the message, nothing written, the form kept.
    const asked = dialogMessages(app).length;
    await enterScore(app, bilal, 50.5);
    await eventually(async () => dialogMessages(app).length > asked, 10000, "the refusal");
    assert.equal(dialogMessages(app)[asked], "⛔ Input Error: Obtained marks cannot exceed Maximum marks (50).");
    assert.equal(await fieldValue(app, "input[name=marks_obtained]"), "50.5");
    assert.equal(await fieldValue(app, "select[name=student_id]"), String(bilal));
    assert.equal((await storedScores(app)).length, 1);

    // A quarter mark stops at the form's own check; full marks are accepted.
    await enterScore(app, bilal, 20.25);
    await sleep(500);
    assert.notEqual(await app.driver.findElement(By.css("input[name=marks_obtained]")).getAttribute("validationMessage"), "");
    assert.equal((await storedScores(app)).length, 1);
    await enterScore(app, bilal, 50);
    rows = await waitForLedger(app, (list) => list.length === 2, "Bilal's score");
    assert.deepEqual(rows.map((row) => [row.name, row.score, row.grade, row.status]), [
      ["Asha Verma", "19.5 / 50", "F", "Fail / Re-test"],
      ["Bilal Khan", "50 / 50", "A+", "Pass"],
    ]);

    // An older paper does not take the choice; the list runs latest first.
    await scheduleExam(app, { name: "Tally Basics", course: "Tally", maxMarks: 0, date: "2026-01-01" });
    await waitForBanner(app, "✅ Examination paper registered successfully!");
    await eventually(async () => (await texts(app, "select[name=exam_id] option")).length === 3, 10000, "two papers");
    assert.deepEqual(await texts(app, "select[name=exam_id] option"), ["-- Choose Target Exam --", "DCA Theory (DCA)", "Tally Basics (Tally)"]);
    assert.equal(await fieldValue(app, "select[name=exam_id]"), String(theory));

    // Choosing no paper keeps the lists and stops scoring.
    await chooseOption(app, "select[name=exam_id]", "");
    await sleep(300);
    assert.equal(await syncButtonEnabled(app), false);
    assert.equal((await ledgerRows(app)).length, 2);
    assert.deepEqual(await labelTexts(app), ["Select Eligible Candidate", "Marks Obtained (Max: 100)"]);

    await chooseOption(app, "select[name=exam_id]", String(theory));
    await waitForLedger(app, (list) => list.length === 2, "the ledger again");
    await checkViewFits(app, "exams");

    // Delete: Cancel keeps the score, OK removes it.
    const deleteAsha = async () =>
      app.driver.findElement(By.xpath("//table[contains(@class,'score-ledger')]//tr[.//strong[.='Asha Verma']]//button[@title='Delete Score']")).click();
    const before = app.dialogs.requests().length;
    await deleteAsha();
    const [question] = (await app.dialogs.waitForRequests(before + 1)).slice(before);
    assert.equal(question.message, "Permanently wipe this score card entry from the register?");
    app.dialogs.queue("Cancel");
    await sleep(800);
    assert.equal((await storedScores(app)).length, 2);
    assert.equal((await ledgerRows(app)).length, 2);
    await deleteAsha();
    await app.dialogs.waitForRequests(before + 2);
    app.dialogs.queue("Ok");
    rows = await waitForLedger(app, (list) => list.length === 1, "Asha's score deleted");
    assert.equal(rows[0].name, "Bilal Khan");
    assert.deepEqual((await storedScores(app)).map((score) => score.student_id), [bilal]);
  } finally {
    await app.quit();
  }
});

test("a paper whose maximum is 0 grades 0 marks as a pass and less as a fail", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await addCourse(app, "DCA");
    const asha = await addStudent(app, "Asha Verma", "DCA");
    const bilal = await addStudent(app, "Bilal Khan", "DCA");
    await openView(app, "Exam & Marks");
    await eventually(async () => (await fieldValue(app, "select[name=course_title]")) === "DCA", 10000, "the course preset");
    await scheduleExam(app, { name: "Viva", maxMarks: 0, date: today });
    await eventually(async () => (await texts(app, "select[name=student_id] option")).length === 3, 10000, "the candidates");
    await enterScore(app, asha, 0);
    await waitForLedger(app, (list) => list.length === 1 && !list[0].empty, "the first score");
    await enterScore(app, bilal, -1.5);
    const rows = await waitForLedger(app, (list) => list.length === 2, "both scores");
    assert.deepEqual(rows.map((row) => [row.name, row.score, row.grade, row.status]), [
      ["Asha Verma", "0 / 0", "C", "Pass"],
      ["Bilal Khan", "-1.5 / 0", "F", "Fail / Re-test"],
    ]);
  } finally {
    await app.quit();
  }
});

test("a receptionist's menu offers the attendance register but not the exam board", async () => {
  const app = await launchApp();
  try {
    await app.sql(
      "CREATE TABLE IF NOT EXISTS erp_users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL, password TEXT NOT NULL, staff_name TEXT NOT NULL, role TEXT NOT NULL)",
    );
    await app.sql("INSERT INTO erp_users (username, password, staff_name, role) VALUES ('desk', 'desk-pass', 'Desk Person', 'Receptionist')");
    await signIn(app, "desk", "desk-pass");
    const offered = await app.driver.executeScript(
      "return [...document.querySelectorAll('.sidebar [data-view-key]')].map((entry) => entry.dataset.viewKey);",
    );
    assert.ok(offered.includes("Attendance"), `the menu: ${offered}`);
    assert.ok(!offered.includes("Exam & Marks"), `the menu: ${offered}`);
    await openView(app, "Attendance");
    await eventually(async () => (await texts(app, ".attendance-prompt")).length === 1, 10000, "the register for a receptionist");
  } finally {
    await app.quit();
  }
});
