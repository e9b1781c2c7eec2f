// The exam board in the real program: papers scheduled for a course, one graded score per
// student and paper, the refusal above the maximum and the guarded delete.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { pageSettled } from "./session.mjs";
import { checkViewFits } from "./layout.mjs";
import { setValue, dialogMessages, eventually, openView, signIn, texts } from "./fees-support.mjs";
import {
  EMPTY_LEDGER,
  addCourse,
  addStudent,
  enterScore,
  fieldValue,
  labelTexts,
  ledgerRows,
  scheduleExam,
  storedScores,
  syncButtonEnabled,
  today,
  waitForBanner,
  waitForLedger,
} from "./exams-support.mjs";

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
    app.dialogs.queue("Ok");
    assert.equal(await fieldValue(app, "input[name=marks_obtained]"), "50.5");
    assert.equal(await fieldValue(app, "select[name=student_id]"), String(bilal));
    assert.equal((await storedScores(app)).length, 1);

    // A quarter mark stops at the form's own check; full marks are accepted.
    await enterScore(app, bilal, 20.25);
    await pageSettled(app);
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
    await setValue(app, "select[name=exam_id]", "");
    await pageSettled(app);
    assert.equal(await syncButtonEnabled(app), false);
    assert.equal((await ledgerRows(app)).length, 2);
    assert.deepEqual(await labelTexts(app), ["Select Eligible Candidate", "Marks Obtained (Max: 100)"]);

    await setValue(app, "select[name=exam_id]", String(theory));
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
    await pageSettled(app);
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
