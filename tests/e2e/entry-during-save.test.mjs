// An entry typed while the previous save waits on the database: another program holds the write
// lock, the clerk submits one entry and types the next; when the lock is let go, the first entry
// is stored and the second is still on the form (or, had the wait outlasted the busy timeout,
// the first is still on the form with its error). A success banner never stands over a value
// that is stored nowhere.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { bannerText, holdWriteLock, openView, pageSettled, replaceText, setValue, signIn, waitForBanner, waitForSaveUnderWay } from "./session.mjs";
import { addCourse, addStudent, scheduleExam, today, waitForLedger } from "./exams-support.mjs";

async function formValues(app, formCss, names) {
  return app.driver.executeScript(
    `const [formCss, names] = arguments;
     const form = document.querySelector(formCss);
     return Object.fromEntries(names.map((name) => [name, form.querySelector("[name=" + name + "]").value]));`,
    formCss,
    names,
  );
}

// Submits the entry typed so far with the lock held, types the next one while the save waits,
// then lets the lock go and waits for the page to settle. Answers the banner shown then.
async function submitThenTypeDuringSave(app, { submit, typeNext, rootCss }) {
  // The view's own loads and table checks are done before the lock is taken.
  await pageSettled(app);
  const lock = await holdWriteLock(app.paths.database);
  try {
    await submit();
    await waitForSaveUnderWay(app);
    await typeNext();
  } finally {
    await lock.release();
  }
  await pageSettled(app);
  return bannerText(app, rootCss);
}

test("a score typed while the previous score's save waits on the lock stays on the form", async () => {
  const app = await launchApp();
  try {
    await addCourse(app, "Tally Prime");
    const asha = await addStudent(app, "Asha Verma", "Tally Prime");
    const bilal = await addStudent(app, "Bilal Khan", "Tally Prime");
    await signIn(app);
    await openView(app, "Exam & Marks");
    await app.driver.wait(until.elementLocated(By.css(".exam-schedule-form")), 10000);
    await scheduleExam(app, { name: "Midterm", course: "Tally Prime", maxMarks: 100, date: today });
    await waitForBanner(app, ".exam-board", "✅ Examination paper registered successfully!");
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css(`.score-entry-form select[name=student_id] option[value="${bilal}"]`))).length === 1,
      10000,
      "the candidates of the new paper",
    );
    const [{ id: examId }] = await app.select("SELECT id FROM erp_exams");

    const banner = await submitThenTypeDuringSave(app, {
      rootCss: ".exam-board",
      submit: async () => {
        await setValue(app, ".score-entry-form select[name=student_id]", String(asha));
        await replaceText(app, ".score-entry-form input[name=marks_obtained]", "71");
        await app.driver.findElement(By.css(".score-entry-form button[type=submit]")).click();
      },
      typeNext: async () => {
        await setValue(app, ".score-entry-form select[name=student_id]", String(bilal));
        await replaceText(app, ".score-entry-form input[name=marks_obtained]", "58");
      },
    });
    const stored = await app.select("SELECT student_id, marks_obtained FROM erp_exam_marks WHERE exam_id = $1 ORDER BY student_id", [examId]);
    const onForm = await formValues(app, ".score-entry-form", ["student_id", "marks_obtained"]);
    // The next entry is on the form whatever became of the first.
    assert.deepEqual(onForm, { student_id: String(bilal), marks_obtained: "58" }, `the form after the save (banner ${banner})`);
    if (banner === "🎉 Student mark sheet record synchronized!") {
      assert.deepEqual(stored, [{ student_id: asha, marks_obtained: 71 }]);
    } else {
      assert.match(banner, /^❌/, "a save that did not end in success says so");
      assert.deepEqual(stored, []);
    }

    // The kept entry is the one the next submit stores.
    await app.driver.findElement(By.css(".score-entry-form button[type=submit]")).click();
    await waitForBanner(app, ".exam-board", "🎉 Student mark sheet record synchronized!");
    await waitForLedger(app, (rows) => rows.some((row) => row.name === "Bilal Khan"), "the second score in the ledger");
    const after = await app.select("SELECT student_id, marks_obtained FROM erp_exam_marks WHERE exam_id = $1 AND student_id = $2", [examId, bilal]);
    assert.deepEqual(after, [{ student_id: bilal, marks_obtained: 58 }]);
    // A form left as it was saved starts afresh.
    assert.deepEqual(await formValues(app, ".score-entry-form", ["student_id", "marks_obtained"]), { student_id: "", marks_obtained: "" });
  } finally {
    await app.quit();
  }
});

test("an expense typed while the previous voucher's save waits on the lock stays on the form", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openView(app, "Expenses");
    await app.driver.wait(until.elementLocated(By.css(".expense-ledger form")), 10000);
    const field = (name) => `.expense-ledger form [name="${name}"]`;
    const fields = ["amount", "category", "date", "remarks"];
    const fresh = await formValues(app, ".expense-ledger form", fields);

    const banner = await submitThenTypeDuringSave(app, {
      rootCss: ".expense-ledger",
      submit: async () => {
        await replaceText(app, field("amount"), "500");
        await setValue(app, field("category"), "Electricity & Utilities");
        await replaceText(app, field("remarks"), "December bill");
        await app.driver.findElement(By.css(".expense-ledger form button[type=submit]")).click();
      },
      typeNext: async () => {
        await replaceText(app, field("amount"), "45.50");
        await replaceText(app, field("remarks"), "Tea for the staff");
      },
    });
    const stored = await app.select("SELECT amount, category, remarks FROM expenses ORDER BY id");
    const onForm = await formValues(app, ".expense-ledger form", fields);
    if (banner === "✅ Expense voucher logged and balance sheets updated!") {
      assert.deepEqual(stored, [{ amount: 500, category: "Electricity & Utilities", remarks: "December bill" }]);
      // What was typed since stays; the category, untouched since the submit, starts afresh.
      assert.deepEqual(onForm, { ...fresh, amount: "45.50", remarks: "Tea for the staff" });
    } else {
      assert.match(banner, /^❌/, "a save that did not end in success says so");
      assert.deepEqual(stored, []);
      assert.deepEqual(onForm, { ...fresh, amount: "45.50", category: "Electricity & Utilities", remarks: "Tea for the staff" });
    }
  } finally {
    await app.quit();
  }
});
