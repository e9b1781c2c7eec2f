// The program's own colours against the contrast a reader needs (4.5:1 for text, 3:1 for
// large text), measured by axe-core's colour-contrast rule in the running page, in every view
// of the menu and on the sign-in screen. Colours the program is given for a purpose of its own
// (a status's pill, a form's banner, the sidebar's palette) are listed below by name and
// left out of the measure.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { addPayment, addStudent } from "./fees-support.mjs";
import { clickInScrolledBox, locateInWindowedList, openView, pageNavigation, pageSettled, setValue, signIn } from "./session.mjs";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

let app;

before(async () => {
  app = await launchApp();
  await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ('Tally Prime', 'Short-term Certificate', '3 Months', 4500)");
  const asha = await addStudent(app, { name: "Asha Verma", course: "Tally Prime", fee: 4500 });
  await addPayment(app, asha, 1500, "UPI");
  await addStudent(app, { name: "Ravi Kant", course: "Tally Prime", fee: 4500 });
  await app.sql("INSERT INTO expenses (amount, category, date, remarks) VALUES (12450, 'Electricity & Utilities', '2026-02-03', 'Electricity bill')");
  await app.sql("INSERT INTO batches (batch_name, course, teacher, room, start_time, end_time, days) VALUES ('Morning A', 'Tally Prime', 'Meera Iyer', 'Lab 2', '09:00', '10:30', 'Mon-Wed-Fri')");
});

after(async () => {
  if (app) await app.quit();
});

// The colours fixed for these places, drawn as they are given whatever the measure says: a
// failure is left out only in its own place, in its own two colours.
const fixedColours = [
  { name: "the sidebar's section headers", where: ".sidebar .nav-section-header", fg: "#64748b", bg: "#0f172a" },
  { name: "the sidebar's current entry", where: ".sidebar .active", fg: "#ffffff", bg: "#38bdf8" },
  { name: "the sign-in card's footer line", where: ".login-footer", fg: "#94a3b8", bg: "#ffffff" },
  { name: "the dashboard's tagline", where: ".dashboard-tagline", fg: "#64748b", bg: "#f1f5f9" },
  { name: "the dashboard's revenue figure", where: ".stat-card", fg: "#10b981", bg: "#ffffff" },
  { name: "the yearly report's revenue", where: ".profit-loss-report", fg: "#16a34a", bg: "#ffffff" },
  { name: "the backup's export button", where: "[data-backup-action=export]", fg: "#ffffff", bg: "#10b981" },
  { name: "the backup's restore button", where: "[data-backup-action=restore]", fg: "#ffffff", bg: "#ef4444" },
  { name: "the accounts' user names", where: ".user-accounts", fg: "#38bdf8", bg: "#ffffff" },
  { name: "a completed task's title", where: "tr[data-task-id]", fg: "#94a3b8", bg: "#f8fafc" },
];

// Runs the rule over the page and gives back each text it finds too faint, with its colours,
// and whether one of the fixed colours above accounts for it.
async function contrastFailures() {
  // The page's policy forbids evaluating text; the driver's own script runs the library.
  if (!(await app.driver.executeScript("return typeof window.axe === 'object'"))) await app.driver.executeScript(`${axeSource}\nreturn true;`);
  return app.driver.executeAsyncScript(
    `const [fixed, done] = arguments;
     window.axe.run(document, { runOnly: ["color-contrast"], resultTypes: ["violations"] }).then(
       (results) => done(results.violations.flatMap((violation) => violation.nodes.map((node) => {
         const data = node.any[0]?.data ?? {};
         const element = document.querySelector(node.target[0]);
         const exempt = fixed.find((entry) => entry.fg === data.fgColor && entry.bg === data.bgColor && element?.closest(entry.where));
         return { text: element?.textContent.trim().slice(0, 40) ?? node.target.join(" "), colours: data.fgColor + " on " + data.bgColor,
           ratio: data.contrastRatio, size: data.fontSize, exempt: exempt?.name ?? null };
       }))),
       (error) => done([{ text: "the rule did not run: " + String(error), exempt: null }]));`,
    fixedColours,
  );
}

// What a view shows too faint, apart from the fixed colours. The rule measures only what is on
// screen, so the page area is scrolled through a screen at a time and measured at each step.
async function faintTexts() {
  const scroller = `(document.querySelector(".dashboard-view") ?? document.scrollingElement)`;
  const found = new Map();
  await app.driver.executeScript(`${scroller}.scrollTop = 0;`);
  for (let atEnd = false; ; ) {
    await app.driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
    for (const failure of await contrastFailures()) {
      if (failure.exempt === null) found.set(`${failure.text} ${failure.colours}`, failure);
    }
    if (atEnd) break;
    atEnd = await app.driver.executeScript(
      `const box = ${scroller}; const before = box.scrollTop; box.scrollTop += box.clientHeight * 0.8; return box.scrollTop === before;`,
    );
  }
  await app.driver.executeScript(`${scroller}.scrollTop = 0;`);
  return [...found.values()];
}

test("the sign-in screen's own colours are readable", async () => {
  await app.driver.wait(until.elementLocated(By.id("login-username")), 15000);
  assert.deepEqual(await faintTexts(), []);
  await signIn(app);
});

test("every view's own colours are readable", async () => {
  const { allNavEntries } = await pageNavigation();
  const faint = {};
  for (const entry of allNavEntries) {
    await openView(app, entry.viewKey);
    await pageSettled(app);
    const found = await faintTexts();
    if (found.length > 0) faint[entry.viewKey] = found;
  }
  assert.deepEqual(faint, {});
});

// Opens the view once so that it creates its tables, writes rows into them, and opens it afresh.
async function openWithRows(viewKey, table, write) {
  await openView(app, viewKey);
  await app.driver.wait(
    async () => (await app.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name = $1", [table])).length === 1,
    10000,
    `${viewKey} creates ${table}`,
  );
  await write();
  await openView(app, "Dashboard");
  await openView(app, viewKey);
}

test("the captions of a task, a score, and a student's profile are readable", async () => {
  await openWithRows("Task Desk", "erp_tasks", () =>
    app.sql("INSERT INTO erp_tasks (title, priority, assigned_to, status, notes, created_by) VALUES ('Renew antivirus', 'High', 'Meera Iyer', 'Pending', 'Twenty licences', 'System Director')"),
  );
  await app.driver.wait(until.elementLocated(By.css(".task-author")), 10000);
  assert.deepEqual(await faintTexts(), [], "the task desk with a task");

  let exam;
  await openWithRows("Exam & Marks", "erp_exam_marks", async () => {
    [, exam] = await app.sql("INSERT INTO erp_exams (exam_name, course_title, max_marks, exam_date) VALUES ('Tally Theory', 'Tally Prime', 100, '2026-02-10')");
    await app.sql("INSERT INTO erp_exam_marks (exam_id, student_id, marks_obtained, grade, status) SELECT $1, id, 38.5, 'F', 'Fail / Re-test' FROM students", [exam]);
  });
  await app.driver.wait(async () => (await app.driver.findElements(By.css("select[name=exam_id] option"))).length > 1, 10000, "the papers");
  await setValue(app, "select[name=exam_id]", String(exam));
  await app.driver.wait(until.elementLocated(By.css(".score-ledger tr[data-score-id]")), 10000, "the ledger");
  await pageSettled(app);
  assert.deepEqual(await faintTexts(), [], "the score ledger");

  await openView(app, "Student Directory");
  const [{ id }] = await app.select("SELECT id FROM students WHERE full_name = 'Asha Verma'");
  await clickInScrolledBox(app, await locateInWindowedList(app, `tr[data-student-id="${id}"] button[title="View Profile"]`));
  await app.driver.wait(until.elementLocated(By.css("[role=dialog]")), 5000);
  await pageSettled(app);
  assert.deepEqual(await faintTexts(), [], "the student's profile");
});
