// One question per intent: a double click on a trash button, on Logout or on the directory's
// group reminder asks or tells once, and a delete answered once removes one row.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { dialogSteps, openView, pageSettled, signIn } from "./session.mjs";

async function doubleClick(app, element) {
  await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' });", element);
  await app.driver.actions().doubleClick(element).perform();
}

async function addStudent(app, name, totalFee) {
  const [, id] = await app.sql(
    "INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ($1, '9000000000', 'Tally Prime', '2026-01-10', $2)",
    [name, totalFee],
  );
  return id;
}

test("a double click on a course's trash button asks once and deletes one row", async () => {
  const app = await launchApp();
  try {
    for (const title of ["Tally Prime", "Python Basics"]) {
      await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ($1, 'PGDCA', '3 Months', 5000)", [title]);
    }
    await signIn(app);
    await openView(app, "Course Management");
    const trash = await app.driver.wait(until.elementLocated(By.css("button[title='Delete Course']")), 10000);
    await app.driver.wait(async () => (await app.driver.findElements(By.css("button[title='Delete Course']"))).length === 2, 10000, "both courses");
    const dialogs = dialogSteps(app);
    await doubleClick(app, trash);
    const question = await dialogs.next("message", "Ok");
    assert.equal(question.message, "Are you sure you want to permanently delete this course blueprint?");
    await dialogs.none("no second question");
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM courses"))[0].n, 1);
  } finally {
    await app.quit();
  }
});

test("a double click on a student's trash button opens one dialog, which stays open, and deletes one row", async () => {
  const app = await launchApp();
  try {
    await addStudent(app, "Asha Verma", 5000);
    await addStudent(app, "Bilal Khan", 5000);
    await signIn(app);
    await openView(app, "Student Directory");
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".directory__table tr[data-student-id]"))).length === 2, 10000, "both students");
    const dialogs = dialogSteps(app);
    await doubleClick(app, await app.driver.findElement(By.css(".directory__table tr[data-student-id] button[title='Delete Student']")));
    await pageSettled(app);
    const open = await app.driver.findElements(By.css("[role=dialog]"));
    assert.equal(open.length, 1, "one delete dialog, still open after the second click");
    await open[0].findElement(By.xpath(".//button[.='Yes, Delete']")).click();
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".directory__table tr[data-student-id]"))).length === 1, 10000, "one row left");
    await dialogs.none("no message box");
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM students"))[0].n, 1);
  } finally {
    await app.quit();
  }
});

test("a double click on Logout asks once", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    const dialogs = dialogSteps(app);
    await doubleClick(app, await app.driver.findElement(By.css(".logout-button")));
    assert.equal((await dialogs.next("message", "Cancel")).message, "Are you sure you want to log out?");
    await dialogs.none("no second question");
    // Still signed in: the question was answered no, once.
    assert.equal((await app.driver.findElements(By.css(".logout-button"))).length, 1);
  } finally {
    await app.quit();
  }
});

test("a double click on the group reminder copies and tells once", async () => {
  const app = await launchApp();
  try {
    await addStudent(app, "Asha Verma", 5000);
    await signIn(app);
    await openView(app, "Student Directory");
    const button = await app.driver.wait(until.elementLocated(By.id("directory-group-reminder")), 10000);
    await app.driver.wait(async () => (await button.getText()).trim() === "Copy Group Reminder (1)", 10000, "the row with dues");
    const dialogs = dialogSteps(app);
    await doubleClick(app, button);
    const message = await dialogs.next("message", "Ok");
    assert.match(message.message, /^(✅ Message copied to clipboard!|❌ Failed to copy to clipboard\.)/);
    await dialogs.none("no second message");
  } finally {
    await app.quit();
  }
});
