// The focus goes where the work goes on, by keyboard alone: after an admission, to the form's
// first field (so the next student is typed straight in); after the attendance is saved, to the
// register's first field; after Escape on a receipt that "Generate Receipt" opened, to the collect
// form's first field; after a delete, to the row that took the deleted one's place, and to the
// search field once the list is empty. Values a keyboard cannot type reliably (a date, a choice)
// are set through the value setter, which leaves the focus alone.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, Key, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { openView, pageSettled, setValue, signIn, waitForBanner } from "./session.mjs";

// What has the focus: enough to name it.
async function focused(app) {
  return app.driver.executeScript(
    `const element = document.activeElement;
     return {
       tag: element?.tagName.toLowerCase() ?? null,
       id: element?.id || null,
       name: element?.getAttribute("name") ?? null,
       title: element?.getAttribute("title") ?? null,
       text: element?.innerText?.trim() ?? "",
       studentId: element?.closest("tr[data-student-id]")?.dataset.studentId ?? null,
       inForm: element?.closest("form")?.className ?? null,
     };`,
  );
}

async function waitForFocus(app, predicate, what) {
  let last;
  await app.driver.wait(async () => predicate((last = await focused(app))), 10000, what).catch((error) => {
    throw new Error(`${error.message}; the focus was on ${JSON.stringify(last)}`);
  });
  return last;
}

// Keys to whatever has the focus, as a keyboard sends them.
async function press(app, ...keys) {
  await app.driver.actions().sendKeys(...keys).perform();
}

// Puts the focus on an element without a click (as Tab would bring it there).
async function focusOn(app, element) {
  await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' }); arguments[0].focus();", element);
}

// Tabs forward until the button of that text has the focus, as a clerk does.
async function tabTo(app, buttonText) {
  for (let step = 0; step < 60; step++) {
    if ((await focused(app)).text === buttonText) return;
    await press(app, Key.TAB);
  }
  throw new Error(`Tab never reached "${buttonText}"; the focus is on ${JSON.stringify(await focused(app))}`);
}

async function fillAdmissionBesidesName(app, { guardian, phone }) {
  const form = await app.driver.findElement(By.css(".admission__form"));
  const set = async (name, value) => setValue(app, await form.findElement(By.name(name)), value);
  await set("guardian_name", guardian);
  await set("dob", "2004-05-06");
  await set("contact_number", phone);
  await set("address", "12 Market Road");
}

test("two admissions in a row, typed straight into the first field each time", async () => {
  const app = await launchApp();
  try {
    await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ('Tally Prime', 'PGDCA', '3 Months', 5000)");
    await signIn(app);
    await openView(app, "Student Admission");
    const nameField = await app.driver.wait(until.elementLocated(By.css(".admission__form input[name=full_name]")), 10000);
    await pageSettled(app);
    // The first field is reached once; from then on only keys are sent.
    await focusOn(app, nameField);
    for (const [name, guardian, phone] of [
      ["Asha Verma", "Ramesh Verma", "9000000001"],
      ["Bilal Khan", "Irfan Khan", "9000000002"],
    ]) {
      await press(app, name);
      await fillAdmissionBesidesName(app, { guardian, phone });
      await tabTo(app, "Complete Student Enrollment");
      await press(app, Key.ENTER);
      await waitForBanner(app, ".admission", "🎉 Student enrollment processed and synced successfully!");
      await pageSettled(app);
      const now = await waitForFocus(app, (element) => element.name === "full_name", `the name field after admitting ${name}`);
      assert.equal(now.tag, "input");
    }
    assert.deepEqual(await app.select("SELECT full_name, guardian_name FROM students ORDER BY id"), [
      { full_name: "Asha Verma", guardian_name: "Ramesh Verma" },
      { full_name: "Bilal Khan", guardian_name: "Irfan Khan" },
    ]);
  } finally {
    await app.quit();
  }
});

test("after the attendance is saved the register's first field has the focus", async () => {
  const app = await launchApp();
  try {
    await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ('Tally Prime', 'PGDCA', '3 Months', 5000)");
    const [, studentId] = await app.sql(
      "INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ('Asha Verma', '9000000000', 'Tally Prime', '2026-01-10', 5000)",
    );
    await signIn(app);
    await openView(app, "Attendance");
    const course = await app.driver.wait(until.elementLocated(By.css("select[name=attendance-course] option[value='Tally Prime']")), 10000);
    await setValue(app, "select[name=attendance-course]", await course.getAttribute("value"));
    const markAllAbsent = await app.driver.wait(until.elementLocated(By.xpath("//button[normalize-space(.)='Mark All Absent']")), 10000);
    await pageSettled(app);
    await focusOn(app, markAllAbsent);
    await press(app, Key.ENTER);
    await tabTo(app, "Save Attendance");
    await press(app, Key.ENTER);
    await waitForBanner(app, ".attendance-register", "✅ Attendance saved successfully!");
    await pageSettled(app);
    await waitForFocus(app, (element) => element.name === "attendance-date", "the date field after the save");
    assert.deepEqual(await app.select("SELECT student_id, status FROM attendance"), [{ student_id: studentId, status: "A" }]);
  } finally {
    await app.quit();
  }
});

test("Escape on the receipt a payment opened gives the focus to the collect form's first field", async () => {
  const app = await launchApp();
  try {
    const [, studentId] = await app.sql(
      "INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ('Asha Verma', '9000000000', 'Tally Prime', '2026-01-10', 5000)",
    );
    await signIn(app);
    await openView(app, "Fees Management");
    await app.driver.wait(until.elementLocated(By.css(`#fee-student option[value="${studentId}"]`)), 10000);
    await setValue(app, "#fee-student", String(studentId));
    const amount = await app.driver.findElement(By.id("fee-amount"));
    await app.driver.wait(async () => (await amount.getAttribute("value")) === "5000", 10000, "the balance as the amount");
    await focusOn(app, amount);
    await press(app, Key.ENTER);
    await app.driver.wait(until.elementLocated(By.css("#print-canvas")), 10000);
    await pageSettled(app);
    await press(app, Key.ESCAPE);
    await app.driver.wait(async () => (await app.driver.findElements(By.css("#print-canvas"))).length === 0, 10000, "the receipt closed");
    await waitForFocus(app, (element) => element.id === "fee-student", "the student choice after the receipt");
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM fees"))[0].n, 1);
  } finally {
    await app.quit();
  }
});

test("after a delete the next row's button has the focus, and the search field once the list is empty", async () => {
  const app = await launchApp();
  try {
    const ids = [];
    for (const name of ["Asha Verma", "Bilal Khan", "Chitra Rao"]) {
      const [, id] = await app.sql(
        "INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ($1, '9000000000', 'Tally Prime', '2026-01-10', 5000)",
        [name],
      );
      ids.push(String(id));
    }
    await signIn(app);
    await openView(app, "Student Directory");
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".directory__table tr[data-student-id]"))).length === 3, 10000, "three students");
    await pageSettled(app);
    const listed = async () => app.driver.executeScript(`return [...document.querySelectorAll(".directory__table tr[data-student-id]")].map((row) => row.dataset.studentId);`);
    const order = await listed();
    assert.deepEqual(order.slice().sort(), ids.slice().sort());

    // The first row's trash button is reached once; then only keys.
    await focusOn(app, await app.driver.findElement(By.css(`.directory__table tr[data-student-id="${order[0]}"] button[title='Delete Student']`)));
    for (let deleted = 0; deleted < 3; deleted++) {
      const before = await focused(app);
      assert.equal(before.title, "Delete Student", `the trash button before delete ${deleted + 1}: ${JSON.stringify(before)}`);
      await press(app, Key.ENTER);
      const dialog = await app.driver.wait(until.elementLocated(By.css("[role=dialog]")), 10000);
      assert.equal((await dialog.findElements(By.xpath(".//button[.='Yes, Delete']"))).length, 1);
      await tabTo(app, "Yes, Delete");
      await press(app, Key.ENTER);
      await app.driver.wait(async () => (await listed()).length === 2 - deleted, 10000, `row ${deleted + 1} gone`);
      await pageSettled(app);
      const left = await listed();
      if (left.length > 0) {
        const now = await waitForFocus(app, (element) => element.title === "Delete Student" && element.studentId === left[0], `the next row's trash button after delete ${deleted + 1}`);
        assert.equal(now.studentId, order[deleted + 1]);
      } else {
        await waitForFocus(app, (element) => element.tag === "input" && element.name === "search", "the search field once the list is empty");
      }
    }
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM students"))[0].n, 0);
  } finally {
    await app.quit();
  }
});
