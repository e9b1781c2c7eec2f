// The exam board in the real program on a paper whose maximum is 0: the grades its percentage
// rule gives when there is no percentage to take.

import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "./harness.mjs";
import { eventually, openView, signIn, texts } from "./fees-support.mjs";
import { addCourse, addStudent, enterScore, fieldValue, scheduleExam, today, waitForLedger } from "./exams-support.mjs";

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
