// The fee desk in the real program: collecting against seeded students with the receipt that
// follows, the busy guard, the list's search and filter, reprint, edit and delete.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { By, Key, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { pageSettled } from "./session.mjs";
import {
  addPayment,
  addStudent,
  setValue,
  dialogMessages,
  eventually,
  openView,
  replaceText,
  signIn,
  sleep,
  textOf,
  texts,
  waitForBannerToClear,
} from "./fees-support.mjs";
import { veilOf } from "./session.mjs";

let app;
const ids = {};

before(async () => {
  app = await launchApp();
  await signIn(app);
  ids.asha = await addStudent(app, { name: "Asha Verma", course: "DCA", fee: 10000 });
  ids.bharat = await addStudent(app, { name: "Bharat Singh", course: "Tally Prime", fee: 10000 });
  ids.chitra = await addStudent(app, { name: "Chitra Rao", course: "ADCA", fee: 15000 });
  ids.dev = await addStudent(app, { name: "Dev Malik", course: "CCC", fee: 6000 });
  await openView(app, "Fees Management");
});

after(async () => {
  if (app) await app.quit();
});

const paymentsOf = (studentId) =>
  app.select("SELECT receipt_no, amount, payment_mode, payment_date, sync_status FROM fees WHERE student_id = $1 ORDER BY receipt_no", [studentId]);

async function chooseStudent(studentId) {
  await setValue(app, "#fee-student", studentId === null ? "" : String(studentId));
}

async function balanceLine() {
  const lines = await texts(app, ".fees-balance");
  return lines[0];
}

// Waits for the balance line to read `expected`; a look-up answers after the choice.
async function expectBalance(expected) {
  await eventually(async () => (await balanceLine()) === expected, 5000, `the balance line "${expected}"`);
}

async function waitForReceipt() {
  await app.driver.wait(until.elementLocated(By.css("#print-canvas")), 10000, "the receipt did not open");
  return {
    codes: await texts(app, "#print-canvas .receipt-copy tbody tr:nth-child(1) td:nth-child(2) > span"),
    balances: await texts(app, "#print-canvas .receipt-amount-box > div:last-child"),
    amounts: await texts(app, "#print-canvas .receipt-amount-box > div:first-child"),
    labels: await texts(app, "#print-canvas .receipt-copy-label"),
  };
}

async function dismissReceipt() {
  await app.driver.findElement(By.xpath("//button[normalize-space()='Dismiss View']")).click();
  await app.driver.wait(async () => (await app.driver.findElements(By.css("#print-canvas"))).length === 0, 3000);
}

test("with a student chosen the desk shows the pending balance and fills the amount", async () => {
  await eventually(async () => (await texts(app, "#fee-student option")).length === 5, 5000, "the student list");
  assert.deepEqual(
    (await texts(app, "#fee-student option")).slice(0, 3),
    ["-- Choose Student --", "STU-001 : Asha Verma", "STU-002 : Bharat Singh"],
  );
  await chooseStudent(ids.asha);
  await expectBalance("Pending Balance: ₹10,000");
  assert.equal(await app.driver.findElement(By.id("fee-amount")).getAttribute("value"), "10000");
  await chooseStudent(null);
  await eventually(async () => (await texts(app, ".fees-balance")).length === 0, 3000, "the balance line to go");
  assert.equal(await app.driver.findElement(By.id("fee-amount")).getAttribute("value"), "");
});

test("after another student is chosen the amount of the one before is never offered", async () => {
  await chooseStudent(ids.asha);
  await expectBalance("Pending Balance: ₹10,000");
  for (const [round, delay] of [0, 5, 20, 50].entries()) {
    const [from, to, owed] = round % 2 === 0 ? [ids.asha, ids.chitra, "15000"] : [ids.chitra, ids.asha, "10000"];
    assert.equal(await app.driver.findElement(By.css("#fee-student")).getAttribute("value"), String(from));
    // In one page script: choose the other student and read what the form offers `delay` ms later.
    const seen = await app.driver.executeAsyncScript(
      `const [studentId, delay, done] = arguments;
       const select = document.querySelector("#fee-student");
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, studentId);
       select.dispatchEvent(new Event("change", { bubbles: true }));
       const read = () => ({ amount: document.querySelector("#fee-amount").value, balance: document.querySelector(".fees-balance")?.innerText ?? "" });
       const now = read();
       setTimeout(() => done({ now, later: read() }), delay);`,
      String(to),
      delay,
    );
    for (const { amount, balance } of [seen.now, seen.later]) {
      assert.ok(amount === "" || amount === owed, `the amount offered for the new choice at ${delay} ms: ${amount}`);
      assert.ok(balance === "" || balance === `Pending Balance: ₹${Number(owed).toLocaleString("en-IN")}`, `the balance at ${delay} ms: ${balance}`);
    }
    await eventually(async () => (await app.driver.findElement(By.id("fee-amount")).getAttribute("value")) === owed, 5000, "the new student's amount");
  }
  await chooseStudent(null);
  await eventually(async () => (await texts(app, ".fees-balance")).length === 0, 3000, "the balance line to go");
});

test("a payment is recorded and its receipt shows the row's number and the remaining balance", async () => {
  await chooseStudent(ids.asha);
  await expectBalance("Pending Balance: ₹10,000");
  await replaceText(app, "#fee-amount", "4000");
  await setValue(app, "#fee-mode", "UPI");
  await app.driver.findElement(By.id("fee-submit")).click();
  const receipt = await waitForReceipt();

  const [payment] = await paymentsOf(ids.asha);
  assert.equal(payment.amount, 4000);
  assert.equal(payment.payment_mode, "UPI");
  assert.equal(payment.sync_status, "pending");
  assert.match(payment.payment_date, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  const year = new Date(payment.payment_date).getFullYear();
  const code = `: INV-${year}-${String(payment.receipt_no).padStart(4, "0")}`;
  assert.deepEqual(receipt.codes, [code, code]);
  assert.deepEqual(receipt.labels, ["Office Copy", "Student Copy"]);
  assert.deepEqual(receipt.amounts, ["Amount Paid: ₹4,000", "Amount Paid: ₹4,000"]);
  assert.deepEqual(receipt.balances, ["Remaining Balance: ₹6,000", "Remaining Balance: ₹6,000"]);
  const copy = await textOf(app, "#print-canvas .receipt-copy");
  for (const part of ["STU-001", "Asha Verma", "DCA", "UPI", "QUELNA", "Student Signature", "Authorized Signatory"])
    assert.ok(copy.includes(part), `the copy shows ${part}`);

  assert.equal(await textOf(app, ".fees-collect .status-banner"), "Fee receipt generated successfully!");
  assert.deepEqual(await veilOf(app, "[role=dialog]"), { shade: "rgba(15, 23, 42, 0.8)", covers: true }, "the receipt's veil");
  await dismissReceipt();
  assert.equal(await app.driver.findElement(By.id("fee-student")).getAttribute("value"), "");
  assert.equal(await app.driver.findElement(By.id("fee-mode")).getAttribute("value"), "Cash");
  // The success message goes by itself after 3 s.
  await waitForBannerToClear(app, ".fees-collect");
});

test("an overpayment prints a negative balance, and the student then counts as fully paid", async () => {
  await chooseStudent(ids.bharat);
  await expectBalance("Pending Balance: ₹10,000");
  await replaceText(app, "#fee-amount", "12000");
  await app.driver.findElement(By.id("fee-submit")).click();
  const receipt = await waitForReceipt();
  assert.deepEqual(receipt.balances, ["Remaining Balance: ₹-2,000", "Remaining Balance: ₹-2,000"]);
  await dismissReceipt();
  assert.deepEqual((await paymentsOf(ids.bharat)).map((row) => row.amount), [12000]);

  await chooseStudent(ids.bharat);
  await expectBalance("Student is fully paid!");
  assert.equal(await app.driver.findElement(By.id("fee-amount")).getAttribute("value"), "0");
  const button = await app.driver.findElement(By.id("fee-submit"));
  assert.equal(await button.isEnabled(), false);
  assert.equal(await button.getCssValue("cursor"), "not-allowed");
  await chooseStudent(null);
});

test("a double click or a repeated Enter records one payment and opens one receipt", async () => {
  // The last receipt's banner above the form goes by its timer and moves the button up: a double
  // click sent while it goes lands beside the button.
  await waitForBannerToClear(app, ".fees-collect");
  await chooseStudent(ids.chitra);
  await expectBalance("Pending Balance: ₹15,000");
  await replaceText(app, "#fee-amount", "1000");
  // A pointer action does not scroll: the button is brought into view first, as a person would.
  const submit = await app.driver.findElement(By.id("fee-submit"));
  await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' });", submit);
  await app.driver.actions().doubleClick(submit).perform();
  await waitForReceipt();
  await pageSettled(app);
  assert.deepEqual((await paymentsOf(ids.chitra)).map((row) => row.amount), [1000]);
  assert.equal((await app.driver.findElements(By.css(".document-overlay"))).length, 1);
  await dismissReceipt();

  // Two submits in the same moment, before the first has been answered; then Enter twice in the
  // amount field. Each burst is one command of its own: a key sent once the receipt is open goes
  // to the receipt's focused "Dismiss View" and closes it, as it should.
  const bursts = [
    ["two submits", () => app.driver.executeScript(`const form = document.querySelector(".fees-form"); form.requestSubmit(); form.requestSubmit();`)],
    ["two Enters", async () => app.driver.findElement(By.id("fee-amount")).sendKeys(Key.ENTER, Key.ENTER)],
  ];
  let expected = [1000];
  let balance = 14000;
  for (const [name, burst] of bursts) {
    await chooseStudent(ids.chitra);
    await expectBalance(`Pending Balance: ₹${balance.toLocaleString("en-IN")}`);
    await replaceText(app, "#fee-amount", "500");
    await burst();
    const receipt = await waitForReceipt();
    await pageSettled(app);
    const payments = await paymentsOf(ids.chitra);
    expected = [...expected, 500];
    balance -= 500;
    assert.deepEqual(payments.map((row) => row.amount), expected, `${name} record one payment`);
    assert.ok(receipt.codes[0].endsWith(String(payments.at(-1).receipt_no).padStart(4, "0")));
    const remaining = `Remaining Balance: ₹${balance.toLocaleString("en-IN")}`;
    assert.deepEqual(receipt.balances, [remaining, remaining]);
    await dismissReceipt();
  }
});

test("a submit with an amount of 0 or less, or with no student, does nothing", async () => {
  const before = await app.select("SELECT COUNT(*) AS n FROM fees");
  await waitForBannerToClear(app, ".fees-collect");
  await chooseStudent(ids.dev);
  await expectBalance("Pending Balance: ₹6,000");
  for (const amount of ["0", "-5"]) {
    await replaceText(app, "#fee-amount", amount);
    await app.driver.findElement(By.id("fee-submit")).click();
    await pageSettled(app);
    assert.equal((await texts(app, ".fees-collect .status-banner")).length, 0, `nothing shown for ${amount}`);
  }
  await chooseStudent(null);
  await app.driver.executeScript(`const amount = document.querySelector("#fee-amount");
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(amount, "100");
    amount.dispatchEvent(new Event("input", { bubbles: true }));
    document.querySelector(".fees-form").requestSubmit();`);
  await pageSettled(app);
  assert.equal((await texts(app, ".fees-collect .status-banner")).length, 0);
  assert.equal((await app.driver.findElements(By.css("#print-canvas"))).length, 0);
  assert.deepEqual(await app.select("SELECT COUNT(*) AS n FROM fees"), before);
});

async function listedReceipts() {
  const rows = await app.driver.findElements(By.css(".fees-transaction"));
  return Promise.all(rows.map(async (row) => Number(await row.getAttribute("data-receipt-no"))));
}

test("the list shows the newest payment first and filters by search text and mode", async () => {
  await addPayment(app, ids.dev, 1500, "Bank Transfer");
  await openView(app, "Dashboard");
  await openView(app, "Fees Management");
  const all = (await app.select("SELECT receipt_no FROM fees ORDER BY receipt_no DESC")).map((row) => row.receipt_no);
  await eventually(async () => (await listedReceipts()).length === all.length, 5000, "the list");
  assert.deepEqual(await listedReceipts(), all);
  await app.screenshot("fees-desk");

  const devRow = (await app.select("SELECT receipt_no FROM fees WHERE student_id = $1", [ids.dev]))[0].receipt_no;
  const first = `.fees-transaction[data-receipt-no="${devRow}"]`;
  assert.equal(await textOf(app, `${first} .fees-transaction__name`), "Dev Malik");
  assert.equal(await textOf(app, `${first} .fees-transaction__meta`), `INV-${String(devRow).padStart(4, "0")} • Bank Transfer • 1/2/2026`);
  assert.equal(await textOf(app, `${first} .fees-transaction__amount`), "+₹1,500");
  assert.equal(all[0], devRow);
  const modes = new Map((await app.select("SELECT receipt_no, payment_mode FROM fees")).map((row) => [row.receipt_no, row.payment_mode]));
  const chitraNewestFirst = (await paymentsOf(ids.chitra)).map((row) => row.receipt_no).reverse();
  const cases = [
    // search text, mode filter, expected receipts
    ["CHITRA", "All", chitraNewestFirst],
    ["inv-00", "All", all],
    ["INV-00", "UPI", all.filter((no) => modes.get(no) === "UPI")],
    ["", "Bank Transfer", [devRow]],
    ["", "Cash", all.filter((no) => modes.get(no) === "Cash")],
    // The search is not trimmed: "Asha Verma" holds no "verma ".
    ["verma ", "All", []],
    ["rao", "Cash", chitraNewestFirst],
  ];
  for (const [search, mode, expected] of cases) {
    await setValue(app, "#fee-mode-filter", mode);
    await replaceText(app, "#fee-search", search);
    assert.deepEqual(await listedReceipts(), expected, `search ${JSON.stringify(search)} with ${mode}`);
    if (expected.length === 0) assert.equal(await textOf(app, ".fees-empty"), "No transactions match your search.");
  }
  assert.deepEqual(await texts(app, "#fee-mode-filter option"), ["All Modes", "Cash Only", "UPI Only", "Bank Transfer"]);
  await setValue(app, "#fee-mode-filter", "All");
  await replaceText(app, "#fee-search", "");
});

async function rowButton(receiptNo, title) {
  return app.driver.findElement(By.css(`.fees-transaction[data-receipt-no="${receiptNo}"] button[title="${title}"]`));
}

test("a reprint shows the balance at the moment of the reprint", async () => {
  const [older] = await paymentsOf(ids.chitra);
  await (await rowButton(older.receipt_no, "Print Receipt")).click();
  const receipt = await waitForReceipt();
  // 15,000 less every payment (1,000, 500 and 500), not just the 1,000 of this receipt.
  assert.deepEqual(receipt.balances, ["Remaining Balance: ₹13,000", "Remaining Balance: ₹13,000"]);
  assert.deepEqual(receipt.amounts, ["Amount Paid: ₹1,000", "Amount Paid: ₹1,000"]);
  const year = new Date(older.payment_date).getFullYear();
  assert.equal(receipt.codes[0], `: INV-${year}-${String(older.receipt_no).padStart(4, "0")}`);
  await dismissReceipt();
});

test("an edit saves the typed amount and mode, zero included, and the chosen student's balance follows", async () => {
  const [payment] = await paymentsOf(ids.asha);
  await chooseStudent(ids.asha);
  await expectBalance("Pending Balance: ₹6,000");
  await replaceText(app, "#fee-amount", "123");

  // Cancel writes nothing.
  await (await rowButton(payment.receipt_no, "Edit Fee")).click();
  const dialog = await app.driver.wait(until.elementLocated(By.css(".fees-dialog")), 3000);
  // The desk's dialogs keep the page's navy veil.
  assert.deepEqual(await veilOf(app, ".fees-dialog"), { shade: "rgba(15, 23, 42, 0.7)", covers: true }, "the edit dialog's veil");
  const dialogText = await dialog.getText();
  for (const part of ["Edit Transaction", "Student: Asha Verma", `Receipt: INV-${String(payment.receipt_no).padStart(4, "0")}`])
    assert.ok(dialogText.includes(part), `the dialog shows ${part}`);
  assert.equal(await app.driver.findElement(By.id("fee-edit-amount")).getAttribute("value"), "4000");
  assert.equal(await app.driver.findElement(By.id("fee-edit-mode")).getAttribute("value"), "UPI");
  await replaceText(app, "#fee-edit-amount", "999");
  await app.driver.findElement(By.xpath("//div[@class='fees-dialog__buttons']//button[normalize-space()='Cancel']")).click();
  assert.equal((await app.driver.findElements(By.css(".fees-dialog"))).length, 0);
  assert.equal((await paymentsOf(ids.asha))[0].amount, 4000);

  await (await rowButton(payment.receipt_no, "Edit Fee")).click();
  await replaceText(app, "#fee-edit-amount", "0");
  await setValue(app, "#fee-edit-mode", "Bank Transfer");
  const messagesBefore = dialogMessages(app).length;
  await app.driver.findElement(By.xpath("//button[normalize-space()='Save Changes']")).click();
  await eventually(async () => (await app.driver.findElements(By.css(".fees-dialog"))).length === 0, 3000, "the dialog to close");
  const [edited] = await paymentsOf(ids.asha);
  assert.deepEqual([edited.amount, edited.payment_mode, edited.sync_status], [0, "Bank Transfer", "pending"]);
  assert.equal(edited.payment_date, payment.payment_date);
  assert.deepEqual(await eventually(() => dialogMessages(app).slice(messagesBefore).length > 0 && dialogMessages(app).slice(messagesBefore)), [
    "✅ Fee updated successfully.",
  ]);
  // The paid total fell by 4,000: the balance is looked up again and replaces the typed amount.
  await expectBalance("Pending Balance: ₹10,000");
  assert.equal(await app.driver.findElement(By.id("fee-amount")).getAttribute("value"), "10000");

  // A negative amount is saved as typed too.
  await (await rowButton(payment.receipt_no, "Edit Fee")).click();
  await replaceText(app, "#fee-edit-amount", "-250");
  await app.driver.findElement(By.xpath("//button[normalize-space()='Save Changes']")).click();
  await eventually(async () => (await paymentsOf(ids.asha))[0].amount === -250, 3000, "the negative amount");
  await expectBalance("Pending Balance: ₹10,250");
  await chooseStudent(null);
});

test("a refused edit keeps the dialog open and says so", async () => {
  const [payment] = await paymentsOf(ids.dev);
  await app.sql("CREATE TRIGGER refuse_fee_update BEFORE UPDATE ON fees BEGIN SELECT RAISE(ABORT, 'refused'); END");
  try {
    const messagesBefore = dialogMessages(app).length;
    await (await rowButton(payment.receipt_no, "Edit Fee")).click();
    await replaceText(app, "#fee-edit-amount", "1");
    await app.driver.findElement(By.xpath("//button[normalize-space()='Save Changes']")).click();
    assert.deepEqual(await eventually(() => dialogMessages(app).length > messagesBefore && dialogMessages(app).slice(messagesBefore)), [
      "❌ Failed to update fee.",
    ]);
    assert.equal((await app.driver.findElements(By.css(".fees-dialog"))).length, 1);
    assert.equal((await paymentsOf(ids.dev))[0].amount, 1500);
    await app.driver.findElement(By.xpath("//div[@class='fees-dialog__buttons']//button[normalize-space()='Cancel']")).click();
  } finally {
    await app.sql("DROP TRIGGER refuse_fee_update");
  }
});

test("delete asks in the page's own dialog and removes the payment only on Yes, Delete", async () => {
  const [payment] = await paymentsOf(ids.dev);
  await chooseStudent(ids.dev);
  await expectBalance("Pending Balance: ₹4,500");

  await (await rowButton(payment.receipt_no, "Delete Fee")).click();
  await app.driver.wait(until.elementLocated(By.css(".confirm-dialog")), 3000);
  assert.equal((await textOf(app, ".confirm-dialog-title")).trim(), "Delete Fee Record?");
  assert.deepEqual(await veilOf(app, ".confirm-dialog"), { shade: "rgba(15, 23, 42, 0.7)", covers: true }, "the delete dialog's veil");
  assert.equal(
    await textOf(app, ".confirm-dialog-message"),
    "Are you sure you want to delete the payment of ₹1,500 from Dev Malik?\n\n" +
      "This will permanently remove the receipt and alter the student's pending dues.",
  );
  assert.deepEqual(await texts(app, ".confirm-dialog strong"), ["₹1,500", "Dev Malik"]);
  assert.deepEqual(await texts(app, ".confirm-dialog-actions button"), ["Cancel", "Yes, Delete"]);
  await app.driver.findElement(By.xpath("//button[normalize-space()='Cancel']")).click();
  assert.equal((await app.driver.findElements(By.css(".confirm-dialog"))).length, 0);
  assert.equal((await paymentsOf(ids.dev)).length, 1);

  // A refused delete keeps the dialog open and says so.
  await app.sql("CREATE TRIGGER refuse_fee_delete BEFORE DELETE ON fees BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const messagesBefore = dialogMessages(app).length;
  await (await rowButton(payment.receipt_no, "Delete Fee")).click();
  await app.driver.findElement(By.xpath("//button[normalize-space()='Yes, Delete']")).click();
  assert.deepEqual(await eventually(() => dialogMessages(app).length > messagesBefore && dialogMessages(app).slice(messagesBefore)), [
    "❌ Failed to delete fee.",
  ]);
  assert.equal((await app.driver.findElements(By.css(".confirm-dialog"))).length, 1);
  await app.sql("DROP TRIGGER refuse_fee_delete");

  await app.driver.findElement(By.xpath("//button[normalize-space()='Yes, Delete']")).click();
  await eventually(async () => (await app.driver.findElements(By.css(".confirm-dialog"))).length === 0, 3000, "the dialog to close");
  assert.equal((await paymentsOf(ids.dev)).length, 0);
  await eventually(async () => !(await listedReceipts()).includes(payment.receipt_no), 3000, "the row to go");
  // The student's only payment is gone: the balance is back to the whole fee, with no message.
  await expectBalance("Pending Balance: ₹6,000");
  assert.equal(dialogMessages(app).length, messagesBefore + 1);
  await chooseStudent(null);
});

test("a payment submitted before the balance look-up has answered gets the balance read afresh", async () => {
  const id = await addStudent(app, { name: "Eshan Quick", course: "DTP", fee: 9000 });
  await addPayment(app, id, 2000);
  await openView(app, "Dashboard");
  await openView(app, "Fees Management");
  await eventually(async () => (await texts(app, "#fee-student option")).includes("STU-005 : Eshan Quick"), 5000, "the new student");
  // Choose, type and submit in one go: the look-up for the choice cannot have answered yet.
  await app.driver.executeScript(
    `const select = document.querySelector("#fee-student");
     Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[0]);
     select.dispatchEvent(new Event("change", { bubbles: true }));
     const amount = document.querySelector("#fee-amount");
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(amount, "500");
     amount.dispatchEvent(new Event("input", { bubbles: true }));
     document.querySelector(".fees-form").requestSubmit();`,
    String(id),
  );
  const receipt = await waitForReceipt();
  assert.deepEqual(receipt.amounts, ["Amount Paid: ₹500", "Amount Paid: ₹500"]);
  assert.deepEqual(receipt.balances, ["Remaining Balance: ₹6,500", "Remaining Balance: ₹6,500"]);
  assert.deepEqual((await paymentsOf(id)).map((row) => row.amount), [2000, 500]);
  await dismissReceipt();
});

test("without students or payments the desk shows empty lists; without a fees table it still lists students", async () => {
  const fresh = await launchApp();
  try {
    await signIn(fresh);
    await openView(fresh, "Fees Management");
    await pageSettled(fresh);
    assert.deepEqual(await texts(fresh, "#fee-student option"), ["-- Choose Student --"]);
    assert.equal(await textOf(fresh, ".fees-empty"), "No transactions match your search.");

    const id = await addStudent(fresh, { name: "Gita Nofees", course: "DCA", fee: 4000 });
    await fresh.sql("DROP TABLE fees");
    await openView(fresh, "Dashboard");
    await openView(fresh, "Fees Management");
    await eventually(async () => (await texts(fresh, "#fee-student option")).length === 2, 5000, "the student list");
    assert.equal(await textOf(fresh, ".fees-empty"), "No transactions match your search.");
    await setValue(fresh, "#fee-student", String(id));
    await pageSettled(fresh);
    assert.equal((await texts(fresh, ".fees-balance")).length, 0, "no balance line");
    await replaceText(fresh, "#fee-amount", "100");
    await fresh.driver.findElement(By.id("fee-submit")).click();
    await eventually(
      async () => (await texts(fresh, ".fees-collect .status-banner"))[0] === "Failed to process fee.",
      5000,
      "the failure banner",
    );
    assert.equal((await fresh.driver.findElements(By.css("#print-canvas"))).length, 0);
    // The form keeps its values for another attempt.
    assert.equal(await fresh.driver.findElement(By.id("fee-student")).getAttribute("value"), String(id));
    assert.equal(await fresh.driver.findElement(By.id("fee-amount")).getAttribute("value"), "100");
  } finally {
    await fresh.quit();
  }
});

// The newest 500 payments are listed, but only those near the view are drawn: the oldest of
// them is still reached by scrolling the list to its end, and any of them by the search.
test("every one of the 500 listed payments is reached by scrolling and by the search", async () => {
  const own = await launchApp();
  try {
    await signIn(own);
    const student = await addStudent(own, { name: "Farhan Qureshi", course: "Advanced Excel", fee: 900000 });
    await own.sql(
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 520)
       INSERT INTO fees (student_id, amount, payment_mode, payment_date) SELECT $1, 100 + i, 'Cash', '2026-01-05T10:00:00.000Z' FROM n`,
      [student],
    );
    const [{ oldest }] = await own.select("SELECT MIN(receipt_no) AS oldest FROM (SELECT receipt_no FROM fees ORDER BY receipt_no DESC LIMIT 500)");
    await openView(own, "Fees Management");
    await eventually(async () => (await own.driver.executeScript(`return document.querySelector(".fees-transactions ul")?.dataset.rowCount`)) === "500", 10000, "500 payments listed");
    const drawn = await own.driver.executeScript(`return document.querySelectorAll(".fees-transaction").length`);
    assert.ok(drawn < 100, `${drawn} of 500 payments drawn`);
    // The list's box brought into the window, as a clerk scrolls the page to it, then scrolled to its end.
    await own.driver.executeScript(`document.querySelector(".fees-transactions ul").parentElement.scrollIntoView({ block: "end" });`);
    await own.driver.executeScript(`const box = document.querySelector(".fees-transactions ul").parentElement; box.scrollTop = box.scrollHeight;`);
    await eventually(
      async () =>
        own.driver.executeScript(
          `const item = document.querySelector('.fees-transaction[data-receipt-no="' + arguments[0] + '"]');
           const box = item?.closest("ul").parentElement.getBoundingClientRect();
           const r = item?.getBoundingClientRect();
           return Boolean(item) && r.top >= box.top && r.bottom <= box.bottom;`,
          oldest,
        ),
      5000,
      "the oldest listed payment in view after one scroll to the end",
    ).catch(async (error) => {
      const where = await own.driver.executeScript(
        `const box = document.querySelector(".fees-transactions ul").parentElement;
         return { top: box.scrollTop, height: box.scrollHeight, client: box.clientHeight, drawn: [...document.querySelectorAll(".fees-transaction")].map((item) => item.dataset.receiptNo).join(" ") };`,
      );
      throw new Error(`${error.message}: ${JSON.stringify(where)}`);
    });
    // A payment in the middle of the list, far from the rows drawn, found by its receipt code.
    const sought = oldest + 250;
    await replaceText(own, "#fee-search", `INV-${String(sought).padStart(4, "0")}`);
    await eventually(
      async () => JSON.stringify(await own.driver.executeScript(`return [...document.querySelectorAll(".fees-transaction")].map((item) => Number(item.dataset.receiptNo))`)) === `[${sought}]`,
      5000,
      "the payment found by its receipt code",
    );
    assert.equal(await textOf(own, ".fees-transaction .fees-transaction__amount"), `+₹${100 + sought}`);
  } finally {
    await own.quit();
  }
});

// How far "Select Student" stands below the top of the collect panel, and whether anything
// of a banner (the strip or the room it left) is drawn above it.
async function studentChoicePlace(app) {
  return app.driver.executeScript(`
    const panel = document.querySelector(".fees-collect");
    const label = document.getElementById("fee-student").closest("label");
    return {
      offset: Math.round(label.getBoundingClientRect().top - panel.getBoundingClientRect().top),
      banner: panel.querySelector(".status-banner, [data-banner-room]") !== null,
    };`);
}

test("once the payment's banner has gone by its timer no empty band stays above Select Student", async () => {
  const own = await launchApp();
  try {
    await signIn(own);
    const student = await addStudent(own, { name: "Esha Band", course: "DCA", fee: 5000 });
    await openView(own, "Fees Management");
    await eventually(async () => (await texts(own, "#fee-student option")).length === 2, 5000, "the student list");
    await setValue(own, "#fee-student", String(student));
    await eventually(async () => (await texts(own, ".fees-balance"))[0] === "Pending Balance: ₹5,000", 5000, "the balance");
    const before = await studentChoicePlace(own);
    assert.equal(before.banner, false);
    await replaceText(own, "#fee-amount", "100");
    await own.driver.findElement(By.id("fee-submit")).click();
    await own.driver.wait(until.elementLocated(By.css("#print-canvas")), 10000, "the receipt did not open");
    await own.driver.findElement(By.xpath("//button[normalize-space()='Dismiss View']")).click();
    assert.ok((await studentChoicePlace(own)).offset > before.offset, "the banner stands above the form");
    await waitForBannerToClear(own, ".fees-collect");
    await pageSettled(own);
    assert.deepEqual(await studentChoicePlace(own), before);
  } finally {
    await own.quit();
  }
});
