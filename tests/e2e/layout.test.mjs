// Every view in the program's default window (800 x 600) and a large one (1280 x 800), with
// long names in the lists: nothing sideways outside its own box, the header title whole.
// The pictures are kept under artifacts/ for a person to look at.

import { test, before, after } from "node:test";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { windowSizes, checkViewFits } from "./layout.mjs";
import { addPayment, addStudent } from "./fees-support.mjs";
import { openView, signIn, sleep } from "./session.mjs";

let app;

const longName = "Venkatanarasimharajuvaripeta Subrahmanya Lakshminarayana Chowdary";
const longCourse = "Advanced Diploma in Computer Applications and Office Automation";

before(async () => {
  app = await launchApp();
  await app.sql("SELECT 1");
  await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ($1, 'PGDCA', '1 Year', 1234567), ('Tally Prime', 'Short-term Certificate', '3 Months', 4500)", [longCourse]);
  const owing = await addStudent(app, { name: longName, course: longCourse, fee: 1234567 });
  await addPayment(app, owing, 1500.5);
  const paid = await addStudent(app, { name: "Asha Verma", course: "Tally Prime", fee: 4500 });
  await addPayment(app, paid, 4500, "UPI");
  for (let n = 0; n < 6; n++) await addStudent(app, { name: `Student Number ${n}`, course: "Tally Prime", fee: 4500 + n });
});

after(async () => {
  if (app) await app.quit();
});

test("the sign-in screen at both sizes", async () => {
  const { driver } = app;
  await driver.wait(until.elementLocated(By.id("login-username")), 15000);
  const original = await driver.manage().window().getRect();
  try {
    for (const size of windowSizes) {
      await driver.manage().window().setRect(size);
      await driver.wait(async () => Math.abs((await driver.executeScript("return window.innerWidth")) - size.width) <= 20, 5000, `the window at ${size.width} x ${size.height}`);
      await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
      await app.screenshot(`layout-sign-in-${size.width}x${size.height}`);
    }
  } finally {
    await driver.manage().window().setRect({ width: original.width, height: original.height });
  }
  await signIn(app);
});

for (const [viewKey, artifact, ready] of [
  ["Dashboard", "layout-dashboard", ".stat-card"],
  ["Student Admission", "layout-admission", ".admission__form"],
  ["Student Directory", "layout-directory", "tr[data-student-id]"],
  ["Fees Management", "layout-fee-desk", ".fees-transaction"],
  ["Fee Defaulters", "layout-dues-board", ".dues-row"],
  ["Course Management", "layout-courses", "tr[data-course-id]"],
]) {
  test(`${viewKey} fits at both sizes`, async () => {
    await openView(app, viewKey);
    await app.driver.wait(until.elementLocated(By.css(ready)), 10000, `${viewKey} drawn`);
    await checkViewFits(app, artifact);
  });
}
