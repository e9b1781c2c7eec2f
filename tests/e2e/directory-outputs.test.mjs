// The directory's outputs in the real program: the one-to-one WhatsApp reminder opened in a new
// window, the group reminder on the clipboard and the CSV file written through the save dialog.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { dialogSteps, openView, pasteClipboard, setValue, signIn, sleep } from "./session.mjs";

// The program inherits this zone: east of UTC a stored date shows as the same day.
process.env.TZ = "Asia/Kolkata";

let app;
const ids = {};

async function addStudent({ name, course, phone, whatsapp = null, fee, admitted, paid = 0 }) {
  const [, lastInsertId] = await app.sql(
    `INSERT INTO students (full_name, contact_number, whatsapp, course, admission_date, total_fee, sync_status)
     VALUES ($1, $2, $3, $4, $5, $6, 'pending')`,
    [name, phone, whatsapp, course, admitted, fee],
  );
  if (paid > 0) {
    await app.sql("INSERT INTO fees (student_id, amount, payment_mode, payment_date) VALUES ($1, $2, 'Cash', '2024-03-06T10:00:00Z')", [
      lastInsertId,
      paid,
    ]);
  }
  return lastInsertId;
}

const rowOf = (id) => `.directory__table tr[data-student-id="${id}"]`;

async function reminderButton(id) {
  return app.driver.findElement(By.css(`${rowOf(id)} .directory__reminder`));
}

function openedLinks() {
  const file = join(app.paths.testState, "opened-links.txt");
  return existsSync(file) ? readFileSync(file, "utf8").split("\n").filter(Boolean) : [];
}

async function waitForLinks(count) {
  for (let waited = 0; waited < 10000; waited += 100) {
    if (openedLinks().length >= count) return openedLinks();
    await sleep(100);
  }
  throw new Error(`expected ${count} opened links, got ${JSON.stringify(openedLinks())}`);
}

before(async () => {
  app = await launchApp();
  // Wide enough for the fee-status column to stand clear of the pinned actions column.
  await app.driver.manage().window().setRect({ width: 1280, height: 800 });
  await signIn(app);
  // Oldest first: the directory lists the newest student first.
  ids.asha = await addStudent({ name: "Asha Rao", course: "Tally", phone: "98765 43210", whatsapp: "   ", fee: 5000, admitted: "2024-03-05" });
  ids.paid = await addStudent({ name: "Paid Up", course: "DCA", phone: "9000000003", fee: 3000, admitted: "2024-01-15", paid: 3000 });
  ids.ravi = await addStudent({ name: 'Kumar, Ravi "RK"', course: "", phone: "+91 90000-00001", fee: 4500.5, admitted: "2024-02-01", paid: 5000.5 });
  ids.formula = await addStudent({ name: "=HYPERLINK(\"x\")", course: "Web", phone: "=1+2", whatsapp: "+91 90000 00002", fee: 12000, admitted: "", paid: 2000 });
  await openView(app, "Student Directory");
  await app.driver.wait(async () => (await app.driver.findElements(By.css(".directory__table tr[data-student-id]"))).length === 4, 10000);
});

after(async () => {
  await app?.quit();
});

test("the one-to-one reminder opens the WhatsApp address in a new window and marks the row Sent until the view is left", async () => {
  const message = [
    "Hello *Asha Rao*,",
    "",
    "This is a gentle reminder from *QUELNA* (Varnel).",
    "",
    "Your pending fee balance for the *Tally* is *₹5,000*.",
    "",
    "🗓️ *Due Date:* 5 Apr 2024",
    "",
    "Please clear your dues at your earliest convenience to ensure uninterrupted access to your classes. ",
    "",
    "_(If you have already paid, please ignore this message.)_",
    "",
    "Thank you!",
    "Director, QUELNA",
  ].join("\n");
  // The WhatsApp value of blanks falls back to the contact number, which gets India's code.
  const expected = `https://web.whatsapp.com/send?phone=919876543210&text=${encodeURIComponent(message)}`;
  assert.equal((await (await reminderButton(ids.asha)).getText()).trim(), "Chat");
  await (await reminderButton(ids.asha)).click();
  assert.deepEqual(await waitForLinks(1), [expected]);
  await app.driver.wait(async () => (await (await reminderButton(ids.asha)).getText()).trim() === "Sent", 5000);
  assert.equal(await (await reminderButton(ids.asha)).getAttribute("title"), "Send 1-on-1 WhatsApp Reminder");

  // Sent once, it can be sent again; the other row with dues is still unmarked.
  await (await reminderButton(ids.asha)).click();
  assert.deepEqual(await waitForLinks(2), [expected, expected]);
  assert.equal((await (await reminderButton(ids.formula)).getText()).trim(), "Chat");
  // A paid row has no reminder.
  assert.equal((await app.driver.findElements(By.css(`${rowOf(ids.paid)} .directory__reminder`))).length, 0);
  assert.equal((await app.driver.findElements(By.css(`${rowOf(ids.ravi)} .directory__reminder`))).length, 0);
  await app.screenshot("directory-reminder-sent");

  await openView(app, "Student Admission");
  await openView(app, "Student Directory");
  await app.driver.wait(async () => (await app.driver.findElements(By.css(`${rowOf(ids.asha)} .directory__reminder`))).length === 1, 10000);
  assert.equal((await (await reminderButton(ids.asha)).getText()).trim(), "Chat");
});

test("the group reminder puts every row with dues on the clipboard, whatever the filters", async () => {
  await setValue(app, "select[name=feeStateFilter]", "Paid");
  await app.driver.wait(async () => (await app.driver.findElements(By.css(".directory__table tr[data-student-id]"))).length === 2, 5000);
  const button = await app.driver.findElement(By.id("directory-group-reminder"));
  assert.equal((await button.getText()).trim(), "Copy Group Reminder (2)");
  const dialogs = dialogSteps(app);
  await button.click();
  assert.equal(
    (await dialogs.next("message", "Ok")).message,
    "✅ Message copied to clipboard!\n\nYou can now open your WhatsApp class group, right-click, and Paste.",
  );
  assert.equal(
    await pasteClipboard(app),
    [
      "📢 *FEE REMINDER - QUELNA* 📢",
      "",
      "Hello Students,",
      "Please clear your pending dues at the earliest.",
      "",
      "*Pending List:*",
      '1. *=HYPERLINK("x")* (Web) - ₹10,000',
      "2. *Asha Rao* (Tally) - ₹5,000",
      "",
      "_(If you have recently paid, please ignore this message. Contact the office for any queries.)_",
      "",
      "Thank you,",
      "Director, QUELNA",
    ].join("\n"),
  );
  await setValue(app, "select[name=feeStateFilter]", "All");
});

test("the export writes every row to the chosen CSV file, byte for byte", async () => {
  await setValue(app, "select[name=feeStateFilter]", "Pending");
  const folder = join(app.paths.home, "exports");
  mkdirSync(folder, { recursive: true });
  const file = join(folder, "students.csv");
  const dialogs = dialogSteps(app);
  await app.driver.findElement(By.id("directory-export")).click();
  const save = await dialogs.next("save", file);
  assert.equal(save.defaultPath, "Student_Directory.csv");
  assert.deepEqual(save.filters, [{ name: "Excel (CSV)", extensions: ["csv"] }]);
  assert.ok(!save.title, `no title: ${JSON.stringify(save.title)}`);
  assert.equal((await dialogs.next("message", "Ok")).message, "✅ Exported to Excel successfully!");
  const expected = [
    "ID,Name,Course,Phone,Total Fee,Paid Amount,Pending Balance,Admission Date",
    `"STU-${String(ids.formula).padStart(3, "0")}","'=HYPERLINK(""x"")","Web","'=1+2","12000","2000","10000","N/A"`,
    `"STU-${String(ids.ravi).padStart(3, "0")}","Kumar, Ravi ""RK""","N/A","'+91 90000-00001","4500.5","5000.5","-500","1/2/2024"`,
    `"STU-${String(ids.paid).padStart(3, "0")}","Paid Up","DCA","9000000003","3000","3000","0","15/1/2024"`,
    `"STU-${String(ids.asha).padStart(3, "0")}","Asha Rao","Tally","98765 43210","5000","0","5000","5/3/2024"`,
  ].join("\n");
  assert.deepEqual(readFileSync(file), Buffer.from(expected, "utf8"));
  assert.equal((statSync(file).mode & 0o777).toString(8), "600", "the list of students is the user's alone");

  // Cancelling the dialog writes nothing and says nothing.
  await app.driver.findElement(By.id("directory-export")).click();
  await dialogs.next("save", null);
  await dialogs.none("a cancelled export shows no message");
  await setValue(app, "select[name=feeStateFilter]", "All");
});

test("with no students the export and the group reminder say so", async () => {
  await app.sql("DELETE FROM fees");
  await app.sql("DELETE FROM students");
  await openView(app, "Student Admission");
  await openView(app, "Student Directory");
  await app.driver.wait(async () => (await app.driver.findElements(By.css(".directory__table tr[data-student-id]"))).length === 0, 10000);
  const dialogs = dialogSteps(app);
  const button = await app.driver.findElement(By.id("directory-group-reminder"));
  await app.driver.wait(async () => (await button.getText()).trim() === "Copy Group Reminder (0)", 5000);
  await button.click();
  assert.equal((await dialogs.next("message", "Ok")).message, "🎉 Awesome! No students have pending dues right now.");
  await app.driver.findElement(By.id("directory-export")).click();
  assert.equal((await dialogs.next("message", "Ok")).message, "No data to export");
});
