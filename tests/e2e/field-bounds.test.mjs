// What a form's fields take: a date typed with a short year and a text longer than its field
// are refused, with the field named, before anything is written.

import { execFileSync } from "node:child_process";
import { test } from "node:test";
import assert from "node:assert/strict";
import { By, Key, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { openView, pageNavigation, pageSettled, replaceText, setValue, signIn, waitForBanner } from "./session.mjs";

process.env.TZ = "Asia/Kolkata";

async function admissionForm(app) {
  await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ('Tally', 'Accounting', '3 Months', 4500)");
  await signIn(app);
  await openView(app, "Student Admission");
  const form = await app.driver.wait(until.elementLocated(By.css(".admission__form")), 10000);
  await app.driver.wait(async () => (await form.findElement(By.name("course")).getAttribute("value")) === "Tally", 10000, "the course list");
  return form;
}

async function fillTheRest(app, form) {
  await replaceText(app, await form.findElement(By.name("full_name")), "Tovan Brelik");
  await replaceText(app, await form.findElement(By.name("guardian_name")), "Arel Brelik");
  await replaceText(app, await form.findElement(By.name("contact_number")), "9876543210");
  await replaceText(app, await form.findElement(By.name("address")), "12 Mill Road, Varnel");
}

// Types into the date field key by key, as a clerk does: the field takes the day, the month
// and the year in turn.
async function typeDate(app, field, keys) {
  await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' }); arguments[0].focus();", field);
  await field.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  await field.sendKeys(keys);
}

async function validity(app, field) {
  return app.driver.executeScript("return { valid: arguments[0].checkValidity(), message: arguments[0].validationMessage, value: arguments[0].value };", field);
}

const studentCount = async (app) => (await app.select("SELECT count(*) AS n FROM students"))[0].n;

test("a date of birth typed with a two-digit year is refused with the field named; the four-digit year is stored", async () => {
  const app = await launchApp();
  try {
    const form = await admissionForm(app);
    await fillTheRest(app, form);
    const dob = await form.findElement(By.name("dob"));
    assert.equal(await dob.getAttribute("min"), "1900-01-01");

    await typeDate(app, dob, "12/04/05");
    const short = await validity(app, dob);
    assert.equal(short.value, "0005-04-12", "the web view reads the short year as year 5");
    assert.equal(short.valid, false);
    assert.match(short.message, /^Date of Birth must be a date between 01\/01\/1900 and \d\d\/\d\d\/\d{4}, with the year in four digits: 12\/04\/0005 is not\.$/);
    await form.findElement(By.css("button[type=submit]")).click();
    await pageSettled(app);
    assert.equal(await studentCount(app), 0, "the browser's form check stops the submit");

    await typeDate(app, dob, "12/04/2005");
    assert.deepEqual(await validity(app, dob), { valid: true, message: "", value: "2005-04-12" });
    await form.findElement(By.css("button[type=submit]")).click();
    await waitForBanner(app, ".admission", "🎉 Student enrollment processed and synced successfully!");
    assert.deepEqual(await app.select("SELECT full_name, dob FROM students"), [{ full_name: "Tovan Brelik", dob: "2005-04-12" }]);
  } finally {
    await app.quit();
  }
});

test("the save refuses a short year that reached the draft without the field's check", async () => {
  const app = await launchApp();
  try {
    const form = await admissionForm(app);
    await fillTheRest(app, form);
    await setValue(app, await form.findElement(By.name("dob")), "2005-04-12");
    await setValue(app, await form.findElement(By.name("admission_date")), "0026-01-15");
    // The submit handler is reached as a script would reach it, past the form check.
    await app.driver.executeScript("arguments[0].noValidate = true; arguments[0].requestSubmit();", form);
    await waitForBanner(app, ".admission", "❌ Admission Log Date must be a date between 01/01/2000", { partial: true });
    assert.equal(await studentCount(app), 0);
  } finally {
    await app.quit();
  }
});

test("a name of 201 characters is refused with the field named; each text field has its length", async () => {
  const app = await launchApp();
  try {
    const form = await admissionForm(app);
    const lengths = await app.driver.executeScript(
      "return Object.fromEntries([...arguments[0].querySelectorAll('input[type=text], input:not([type]), textarea')].map((field) => [field.name, field.maxLength]));",
      form,
    );
    assert.deepEqual(lengths, {
      full_name: 200,
      guardian_name: 200,
      contact_number: 20,
      whatsapp: 20,
      address: 500,
      education: 200,
      prev_course: 200,
    });
    await fillTheRest(app, form);
    await setValue(app, await form.findElement(By.name("dob")), "2005-04-12");
    // Typed text stops at the field's length; a longer text set by script reaches the save.
    await setValue(app, await form.findElement(By.name("full_name")), "N".repeat(201));
    await form.findElement(By.css("button[type=submit]")).click();
    await waitForBanner(app, ".admission", "❌ Candidate Full Name takes at most 200 characters; this one has 201.");
    assert.equal(await studentCount(app), 0);
  } finally {
    await app.quit();
  }
});

test("a name of 10,000 characters brought by a backup is listed, found by search and drawn in its row", async () => {
  const app = await launchApp();
  try {
    const words = "Venkata Lakshmi Narasimha Subrahmanya Sastry Bhagavatula Ramachandra Murthy Kameswara";
    let longName = "";
    while (longName.length < 10000) longName += (longName === "" ? "" : " ") + words;
    longName = longName.slice(0, 10000);
    for (const name of ["Asha Verma", "Ravi Kant", "Zoya Khan"]) {
      await app.sql("INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ($1, '9876543210', 'Tally', '2026-01-05', 4500)", [name]);
    }
    // Written by sqlite3 itself, as a restored file would bring it: no field of the page took it.
    execFileSync("sqlite3", [app.paths.database, `INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ('${longName}', '9000000001', 'Tally', '2026-01-06', 4500)`]);
    const [{ id }] = await app.select("SELECT id FROM students WHERE length(full_name) = 10000");
    await signIn(app);
    await openView(app, "Student Directory");
    const rowCount = () => app.driver.executeScript("return document.querySelector('.directory__table')?.dataset.rowCount ?? null");
    await app.driver.wait(async () => (await rowCount()) === "4", 10000, "the four students listed");

    const search = await app.driver.findElement(By.css(".directory__toolbar input[name=search]"));
    await search.sendKeys("kameswara");
    await app.driver.wait(async () => (await rowCount()) === "1", 10000, "the search keeps only the long name");
    const row = await app.driver.wait(until.elementLocated(By.css(`tr[data-student-id="${id}"]`)), 10000);
    assert.ok((await row.getText()).includes("Venkata Lakshmi"), "the row shows the name");
    await search.sendKeys(Key.BACK_SPACE.repeat(9));
    await app.driver.wait(async () => (await rowCount()) === "4", 10000, "the whole list back after the search is emptied");
    await pageSettled(app);
  } finally {
    await app.quit();
  }
});

test("a stored date of year 5 is shown in the edit form as it is, and the save is refused until it is mended", async () => {
  const app = await launchApp();
  try {
    const [, id] = await app.sql(
      `INSERT INTO students (full_name, guardian_name, dob, contact_number, address, course, admission_date, total_fee)
       VALUES ('Asha Rao', 'Ravi Rao', '0005-04-12', '9876543210', '12 Mill Road', 'Tally', '2026-01-05', 4500)`,
    );
    await signIn(app);
    await openView(app, "Student Directory");
    await (await app.driver.wait(until.elementLocated(By.css(`tr[data-student-id="${id}"] button[title="Edit Student"]`)), 10000)).click();
    const editor = await app.driver.wait(until.elementLocated(By.css("[role=dialog] form.student-edit")), 5000);
    const dob = await editor.findElement(By.name("dob"));
    const shown = await validity(app, dob);
    assert.equal(shown.value, "0005-04-12", "the stored date is shown as it is");
    assert.equal(shown.valid, false);
    assert.match(shown.message, /^Date of Birth must be a date between 01\/01\/1900 and /);

    // Past the form check, the save itself refuses and says why.
    const seen = app.dialogs.requests().length;
    app.dialogs.queue("Ok");
    await app.driver.executeScript("arguments[0].noValidate = true; arguments[0].requestSubmit();", editor);
    const [request] = (await app.dialogs.waitForRequests(seen + 1)).slice(seen);
    assert.match(request.message, /^❌ Date of Birth must be a date between 01\/01\/1900 and \d\d\/\d\d\/\d{4}, with the year in four digits: 12\/04\/0005 is not\.$/);
    assert.deepEqual(await app.select("SELECT dob FROM students WHERE id = $1", [id]), [{ dob: "0005-04-12" }]);

    await setValue(app, dob, "2005-04-12");
    app.dialogs.queue("Ok");
    await editor.findElement(By.xpath(".//button[normalize-space(.)='Save All Changes']")).click();
    await app.dialogs.waitForRequests(seen + 2);
    assert.deepEqual(await app.select("SELECT dob FROM students WHERE id = $1", [id]), [{ dob: "2005-04-12" }]);
  } finally {
    await app.quit();
  }
});

test("every field of typed text in every view has a length", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    const { allNavEntries } = await pageNavigation();
    const unbounded = {};
    let measured = 0;
    for (const entry of allNavEntries) {
      await openView(app, entry.viewKey);
      await pageSettled(app);
      const fields = await app.driver.executeScript(`
        const typed = ".dashboard-view input:not([type=date]):not([type=time]):not([type=number]):not([type=file]):not([type=checkbox]):not([type=radio]), .dashboard-view textarea";
        const all = [...document.querySelectorAll(typed)];
        return { count: all.length, unbounded: all.filter((field) => !(field.maxLength > 0)).map((field) => field.name || field.id || field.outerHTML.slice(0, 60)) };`);
      measured += fields.count;
      if (fields.unbounded.length > 0) unbounded[entry.viewKey] = fields.unbounded;
    }
    assert.ok(measured >= 30, `only ${measured} text fields found in the views`);
    assert.deepEqual(unbounded, {});
  } finally {
    await app.quit();
  }
});
