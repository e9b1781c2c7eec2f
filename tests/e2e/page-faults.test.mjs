// What a user meets at the page's edges: fields that take whole rupees or paise, balances
// that drift in float arithmetic, dialogs taller than the window, a receipt with very long
// texts, and double clicks on the forms that save.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { By, Key, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { addPayment, addStudent, dialogMessages, eventually, texts } from "./fees-support.mjs";
import { framesDrawn, openView, pageSettled, replaceText, setValue, signIn, xpathText } from "./session.mjs";

let app;
const longName = "Ishaan ".repeat(72).trim().slice(0, 500);
const longCourse = "Certificate Course in Computer Applications ".repeat(8).trim();

before(async () => {
  app = await launchApp();
  await signIn(app);
  await app.driver.manage().window().setRect({ width: 800, height: 600 });
});

after(async () => {
  if (app) await app.quit();
});

const dialogCount = () => app.driver.findElements(By.css("[role=dialog]")).then((found) => found.length);

// Whether the browser's own form check lets the field through, and the complaint it gives.
async function validity(css) {
  return app.driver.executeScript(
    `const field = document.querySelector(arguments[0]); return { valid: field.checkValidity(), message: field.validationMessage };`,
    css,
  );
}

// Two clicks in the same moment, before React can draw the busy state in between, on the
// button the XPath names (found in the page, so no element handle can go stale meanwhile).
async function doubleClick(xpath) {
  await app.driver.executeScript(
    `const button = document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
     button.click();
     button.click();`,
    xpath,
  );
}

test("whole-rupee fields refuse a fraction; the amount fields take paise", async () => {
  const { driver } = app;
  await openView(app, "Course Management");
  const form = await driver.wait(until.elementLocated(By.css(".course-catalog form")), 5000);
  await replaceText(app, await form.findElement(By.name("title")), "Half Rupee Course");
  await replaceText(app, await form.findElement(By.name("fees")), "1500.5");
  assert.equal((await validity(".course-catalog input[name=fees]")).valid, false);
  await form.findElement(By.css("button[type=submit]")).click();
  await pageSettled(app);
  assert.deepEqual(await app.select("SELECT title FROM courses WHERE title = 'Half Rupee Course'"), [], "nothing stored");

  await openView(app, "Student Admission");
  await driver.wait(until.elementLocated(By.css(".admission__form")), 5000);
  await replaceText(app, ".admission__form input[name=total_fee]", "4500.75");
  assert.equal((await validity(".admission__form input[name=total_fee]")).valid, false);
  await replaceText(app, ".admission__form input[name=total_fee]", "4500");
  assert.equal((await validity(".admission__form input[name=total_fee]")).valid, true);

  await driver.findElement(By.xpath("//button[normalize-space(.)='+ Add New Course']")).click();
  const creator = await driver.wait(until.elementLocated(By.css("form.course-creator")), 5000);
  await replaceText(app, await creator.findElement(By.name("newCourseFees")), "99.9");
  assert.equal((await validity("form.course-creator input[name=newCourseFees]")).valid, false);
  await creator.findElement(By.name("newCourseFees")).sendKeys(Key.ESCAPE);
  await eventually(async () => (await dialogCount()) === 0, 3000, "the creator to close on Escape");

  await openView(app, "Fees Management");
  await replaceText(app, "#fee-amount", "250.25");
  assert.equal((await validity("#fee-amount")).valid, true, "paise are taken");
  await replaceText(app, "#fee-amount", "250.255");
  assert.equal((await validity("#fee-amount")).valid, false, "a fraction of a paisa is not");
});

test("a balance left by float drift fills the amount in paise, and a paid student owes nothing anywhere", async () => {
  const drifting = await addStudent(app, { name: "Drift Owes", fee: 6000.2 });
  await addPayment(app, drifting, 6000);
  const settled = await addStudent(app, { name: "Drift Paid", fee: 0.3 });
  await addPayment(app, settled, 0.1);
  await addPayment(app, settled, 0.2);

  await openView(app, "Dashboard");
  await openView(app, "Fees Management");
  await eventually(async () => (await texts(app, "#fee-student option")).length >= 3, 5000, "the students");
  await setValue(app, "#fee-student", String(drifting));
  await eventually(async () => (await texts(app, ".fees-balance"))[0] === "Pending Balance: ₹0.2", 5000, "the rounded balance");
  assert.equal(await app.driver.findElement(By.id("fee-amount")).getAttribute("value"), "0.2");
  await setValue(app, "#fee-student", String(settled));
  await eventually(async () => (await texts(app, ".fees-balance"))[0] === "Student is fully paid!", 5000, "fully paid");

  await openView(app, "Fee Defaulters");
  await eventually(async () => (await texts(app, ".dues-row .dues-row__name")).includes("Drift Owes"), 5000, "the owing student");
  assert.ok(!(await texts(app, ".dues-row .dues-row__name")).includes("Drift Paid"), "no ₹0 defaulter");

  await openView(app, "Student Directory");
  const row = await app.driver.wait(until.elementLocated(By.css(`tr[data-student-id="${settled}"]`)), 5000);
  assert.equal((await row.getText()).includes("Fully Paid"), true);
  assert.equal((await row.getText()).includes("Dues:"), false);
});

test("a profile taller than the window scrolls to its close button and closes with Escape", async () => {
  const { driver } = app;
  const id = await addStudent(app, { name: longName, course: longCourse, fee: 9000 });
  await app.sql("UPDATE students SET address = $1 WHERE id = $2", ["Lane ".repeat(150), id]);
  await openView(app, "Dashboard");
  await openView(app, "Student Directory");
  const viewButton = await driver.wait(
    until.elementLocated(By.css(`tr[data-student-id="${id}"] button[title="View Profile"]`)),
    5000,
  );
  await viewButton.click();
  const card = await driver.wait(until.elementLocated(By.css("[role=dialog].profile")), 5000);
  const heights = await driver.executeScript(
    "return [arguments[0].scrollHeight, arguments[0].getBoundingClientRect().height, window.innerHeight]",
    card,
  );
  assert.ok(heights[0] > heights[2], `the profile (${heights[0]} px) is taller than the window (${heights[2]} px)`);
  assert.ok(heights[1] <= heights[2], `the card (${heights[1]} px) stays inside the window (${heights[2]} px)`);
  await app.screenshot("page-faults-long-profile");

  // The card scrolls to its end and back; at either end the close button is in view.
  const close = await card.findElement(By.css("button[aria-label=Close]"));
  const closeTops = await driver.executeScript(
    `const [card, close] = arguments;
     const inside = () => { const box = close.getBoundingClientRect(); return box.top >= 0 && box.bottom <= window.innerHeight; };
     card.scrollTop = card.scrollHeight;
     const atEnd = [card.scrollTop > 0, inside()];
     card.scrollTop = 0;
     return [...atEnd, inside()];`,
    card,
    close,
  );
  assert.deepEqual(closeTops, [true, true, true], "the card scrolls and its close button stays inside the window");
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await eventually(async () => (await dialogCount()) === 0, 3000, "the profile to close on Escape");

  // The edit dialog and the delete question close with Escape too.
  for (const title of ["Edit Student", "Delete Student"]) {
    await (await driver.findElement(By.css(`tr[data-student-id="${id}"] button[title="${title}"]`))).click();
    await eventually(async () => (await dialogCount()) === 1, 3000, `${title} to open`);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await eventually(async () => (await dialogCount()) === 0, 3000, `${title} to close on Escape`);
  }
  assert.equal((await app.select("SELECT count(*) AS n FROM students WHERE id = $1", [id]))[0].n, 1);
});

test("a receipt with a 500-character name keeps each copy in its half with everything on it", async () => {
  const { driver } = app;
  const id = await addStudent(app, { name: longName, course: longCourse, fee: 20000 });
  await openView(app, "Dashboard");
  await openView(app, "Fees Management");
  await eventually(async () => (await texts(app, "#fee-student option")).some((text) => text.startsWith(`STU-${String(id).padStart(3, "0")}`)), 5000, "the student");
  await setValue(app, "#fee-student", String(id));
  await eventually(async () => (await texts(app, ".fees-balance"))[0] === "Pending Balance: ₹20,000", 5000, "the balance");
  await replaceText(app, "#fee-amount", "1250");
  await driver.findElement(By.id("fee-submit")).click();
  await driver.wait(until.elementLocated(By.css("#print-canvas")), 5000);
  await framesDrawn(app);
  await app.screenshot("page-faults-long-receipt");

  const layout = await driver.executeScript(`
    const box = (element) => { const r = element.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, left: r.left, right: r.right }; };
    const copies = [...document.querySelectorAll("#print-canvas .receipt-copy")];
    return {
      cut: box(document.querySelector("#print-canvas .receipt-cut-line")),
      page: box(document.querySelector("#print-canvas")),
      copies: copies.map((copy) => ({
        copy: box(copy),
        items: [".receipt-copy-label", "table", ".receipt-amount-box", ".receipt-signatures"].map((css) => box(copy.querySelector(css))),
      })),
    };`);
  assert.equal(layout.copies.length, 2);
  const [office, student] = layout.copies;
  assert.ok(office.copy.bottom <= layout.cut.top + 0.5, "the office copy ends at the cut line");
  assert.ok(student.copy.top >= layout.cut.bottom - 0.5, "the student copy starts below it");
  const halves = [office.copy.bottom - office.copy.top, student.copy.bottom - student.copy.top];
  assert.ok(Math.abs(halves[0] - halves[1]) < 1, `the copies share the page equally (${halves})`);
  for (const { copy, items } of layout.copies) {
    for (const item of items) {
      assert.ok(item.top >= copy.top - 0.5 && item.bottom <= copy.bottom + 0.5, `${JSON.stringify(item)} lies inside its copy ${JSON.stringify(copy)}`);
      assert.ok(item.right <= layout.page.right + 0.5, "and inside the page");
    }
  }

  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await eventually(async () => (await driver.findElements(By.css("#print-canvas"))).length === 0, 3000, "the receipt to close on Escape");
});

test("a double click on a saving button saves once and says so once", async () => {
  const { driver } = app;

  // The inline course creator: one course, the success banner and no failure box.
  await openView(app, "Student Admission");
  await driver.findElement(By.xpath("//button[normalize-space(.)='+ Add New Course']")).click();
  const creator = await driver.wait(until.elementLocated(By.css("form.course-creator")), 5000);
  await replaceText(app, await creator.findElement(By.name("newCourseTitle")), "Double Click Course");
  await replaceText(app, await creator.findElement(By.name("newCourseFees")), "3000");
  const messagesBefore = dialogMessages(app).length;
  await doubleClick("//form[contains(@class,'course-creator')]//button[.='Save & Select']");
  await eventually(async () => (await texts(app, ".admission .status-banner"))[0] === "✅ New course successfully added to the curriculum!", 5000, "the banner");
  await pageSettled(app);
  assert.deepEqual(dialogMessages(app).slice(messagesBefore), [], "no failure box");
  assert.equal((await app.select("SELECT count(*) AS n FROM courses WHERE title = 'Double Click Course'"))[0].n, 1);

  // The directory's edit: one update message.
  const id = await addStudent(app, { name: "Twice Clicked", fee: 5000 });
  await openView(app, "Student Directory");
  await (await driver.wait(until.elementLocated(By.css(`tr[data-student-id="${id}"] button[title="Edit Student"]`)), 5000)).click();
  const editor = await driver.wait(until.elementLocated(By.css("[role=dialog] form.student-edit")), 5000);
  // The seeded student lacks what the edit form requires.
  for (const [name, value] of [["guardian_name", "G"], ["address", "A"]]) await replaceText(app, await editor.findElement(By.name(name)), value);
  await setValue(app, await editor.findElement(By.name("dob")), "2001-01-01");
  const beforeEdit = dialogMessages(app).length;
  app.dialogs.queue("Ok");
  app.dialogs.queue("Ok");
  await doubleClick("//form[contains(@class,'student-edit')]//button[.='Save All Changes']");
  await eventually(async () => (await dialogCount()) === 0, 5000, "the editor to close");
  await pageSettled(app);
  assert.deepEqual(dialogMessages(app).slice(beforeEdit), ["✅ Student profile updated!"]);

  // The fee edit: one update message.
  const receiptNo = await addPayment(app, id, 1000);
  await openView(app, "Fees Management");
  await (await driver.wait(until.elementLocated(By.css(`.fees-transaction[data-receipt-no="${receiptNo}"] button[title="Edit Fee"]`)), 5000)).click();
  await driver.wait(until.elementLocated(By.css(".fees-dialog")), 5000);
  await replaceText(app, "#fee-edit-amount", "1200");
  const beforeFee = dialogMessages(app).length;
  app.dialogs.queue("Ok");
  app.dialogs.queue("Ok");
  await doubleClick(`//div[@class='fees-dialog__buttons']//button[normalize-space()=${xpathText("Save Changes")}]`);
  await eventually(async () => (await driver.findElements(By.css(".fees-dialog"))).length === 0, 5000, "the fee dialog to close");
  await pageSettled(app);
  assert.deepEqual(dialogMessages(app).slice(beforeFee), ["✅ Fee updated successfully."]);
});
