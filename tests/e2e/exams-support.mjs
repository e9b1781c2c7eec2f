// Steps the exam board's end-to-end tests share: seeding courses and students through the real
// SQL service, filling the two forms and reading the score ledger.

import { By } from "selenium-webdriver";
import { bannerText as sharedBannerText, waitForBanner as waitForSharedBanner } from "./session.mjs";
import { setValue, eventually, replaceText, texts } from "./fees-support.mjs";

export const today = new Date().toISOString().slice(0, 10);

export async function addCourse(app, title) {
  await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ($1, 'PGDCA', '3 Months', 5000)", [title]);
}

export async function addStudent(app, name, course) {
  const [, id] = await app.sql(
    "INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ($1, '9000000000', $2, '2026-01-10', 5000)",
    [name, course],
  );
  return id;
}

// The labels as written (the kit draws them in capitals).
export const labelTexts = async (app) =>
  app.driver.executeScript("return [...document.querySelectorAll('.score-entry-form label > span')].map((label) => label.textContent);");

export const fieldValue = async (app, css) => app.driver.findElement(By.css(css)).getAttribute("value");

export async function bannerText(app) {
  return sharedBannerText(app, ".exam-board");
}

export async function waitForBanner(app, expected) {
  await waitForSharedBanner(app, ".exam-board", expected);
}

export async function scheduleExam(app, { name, course, maxMarks, date }) {
  await replaceText(app, ".exam-schedule-form input[name=exam_name]", name);
  if (course) await setValue(app, ".exam-schedule-form select[name=course_title]", course);
  await replaceText(app, ".exam-schedule-form input[name=max_marks]", String(maxMarks));
  await app.driver.executeScript(
    `const field = document.querySelector(".exam-schedule-form input[name=exam_date]");
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, arguments[0]);
     field.dispatchEvent(new Event("input", { bubbles: true }));`,
    date,
  );
  await app.driver.findElement(By.css(".exam-schedule-form button[type=submit]")).click();
}

export async function enterScore(app, studentId, marks) {
  await setValue(app, ".score-entry-form select[name=student_id]", String(studentId));
  await replaceText(app, ".score-entry-form input[name=marks_obtained]", String(marks));
  await app.driver.findElement(By.css(".score-entry-form button[type=submit]")).click();
}

// The ledger as drawn: name, score text, grade, status, and the grade's and row's colours.
export async function ledgerRows(app) {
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

export async function waitForLedger(app, predicate, what) {
  return eventually(async () => {
    const rows = await ledgerRows(app);
    return predicate(rows) ? rows : false;
  }, 10000, what);
}

export const syncButtonEnabled = async (app) => app.driver.findElement(By.css(".score-entry-form button[type=submit]")).isEnabled();

export const storedScores = (app) => app.select("SELECT exam_id, student_id, marks_obtained, grade, status FROM erp_exam_marks ORDER BY id");

export const EMPTY_LEDGER = [{ empty: "📝 No score cards submitted for this exam checkpoint yet." }];
