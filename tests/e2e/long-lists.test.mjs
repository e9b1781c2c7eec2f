// The long lists of an office in its fifth year in the real program: the expense ledger with
// 5,000 vouchers and the fee desk's 500 newest payments. A voucher logged through the form and a
// payment collected at the desk join their lists, and every row stays within reach, by
// scrolling through the list and by its search.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { openView, pageSettled, replaceText, rowsReachedByScrolling, setValue, signIn } from "./session.mjs";

const voucherCount = 5000;
// More payments than the desk lists: only the newest 500 are its rows.
const paymentCount = 520;
const today = new Date().toISOString().slice(0, 10);

async function seedVouchers(app) {
  await app.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
     INSERT INTO expenses (amount, category, date, remarks)
     SELECT 100 + i, 'Miscellaneous', date($2, '-' || (i % 1500) || ' days'), 'Voucher ' || i || ' paid' FROM n`,
    [voucherCount, today],
  );
}

// One student per payment, each named by his number, so a search finds one row.
async function seedPayments(app) {
  await app.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
     INSERT INTO students (id, full_name, contact_number, course, admission_date, total_fee)
     SELECT i, 'Payer ' || i || ' Rao', '9000000000', 'DCA', '2026-01-10', 50000 FROM n`,
    [paymentCount],
  );
  await app.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
     INSERT INTO fees (student_id, amount, payment_mode, payment_date) SELECT i, 1000, 'Cash', '2026-02-01T10:00:00.000Z' FROM n`,
    [paymentCount],
  );
}

const storedIds = async (app, query) => new Set((await app.select(query)).map((row) => String(row.id)));

async function searchFinds(app, searchCss, text, rowCss, attribute) {
  await replaceText(app, searchCss, text);
  await pageSettled(app);
  return app.driver.executeScript(
    "return [...document.querySelectorAll(arguments[0])].map((row) => row.getAttribute(arguments[1]));",
    rowCss,
    attribute,
  );
}

test("a voucher logged beside 5,000 others joins the ledger, and every voucher is reached by scrolling and by search", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await seedVouchers(app);
    await openView(app, "Expenses");
    await app.driver.wait(until.elementLocated(By.css(".expense-ledger [data-expense-id]")), 20000);
    await pageSettled(app);

    await replaceText(app, ".expense-ledger form [name=amount]", "4321");
    await replaceText(app, ".expense-ledger form [name=remarks]", "Printer toner for the lab");
    await app.driver.findElement(By.css(".expense-ledger form button[type=submit]")).click();
    await pageSettled(app);

    const stored = await storedIds(app, "SELECT id FROM expenses");
    assert.equal(stored.size, voucherCount + 1);
    const reached = await rowsReachedByScrolling(app, ".expense-ledger [data-expense-id]", "data-expense-id");
    assert.deepEqual([...stored].filter((id) => !reached.has(id)), [], "vouchers no scroll reaches");
    assert.equal(reached.size, stored.size);

    const [logged] = await app.select("SELECT id FROM expenses WHERE remarks = 'Printer toner for the lab'");
    const search = ".expense-ledger input[type=search]";
    const rows = ".expense-ledger [data-expense-id]";
    for (const [text, ids] of [
      ["Printer toner", [String(logged.id)]],
      ["Voucher 1 paid", ["1"]],
      [`Voucher ${voucherCount / 2} paid`, [String(voucherCount / 2)]],
      [`Voucher ${voucherCount} paid`, [String(voucherCount)]],
    ]) {
      assert.deepEqual(await searchFinds(app, search, text, rows, "data-expense-id"), ids, `the search for "${text}"`);
    }
    // Emptied, the search gives the whole ledger back.
    await replaceText(app, search, "");
    await pageSettled(app);
    assert.equal((await rowsReachedByScrolling(app, rows, "data-expense-id")).size, voucherCount + 1);
  } finally {
    await app.quit();
  }
});

test("a payment collected beside the 500 newest joins the desk's list, and every listed payment is reached by scrolling and by search", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await seedPayments(app);
    await openView(app, "Fees Management");
    await app.driver.wait(until.elementLocated(By.css(".fees-transaction")), 20000);
    await pageSettled(app);

    await setValue(app, "#fee-student", "7");
    await app.driver.wait(until.elementLocated(By.css(".fees-balance")), 10000);
    await replaceText(app, "#fee-amount", "2500");
    await app.driver.findElement(By.css("#fee-submit")).click();
    await pageSettled(app);
    // The receipt opens over the desk; it is closed to read the list.
    const dismiss = await app.driver.wait(until.elementLocated(By.xpath("//button[normalize-space()='Dismiss View']")), 10000);
    await dismiss.click();
    await pageSettled(app);

    const newest = await app.select("SELECT receipt_no FROM fees ORDER BY receipt_no DESC LIMIT 500");
    assert.equal(newest.length, 500);
    const listed = new Set(newest.map((row) => String(row.receipt_no)));
    const reached = await rowsReachedByScrolling(app, ".fees-transaction", "data-receipt-no");
    assert.deepEqual([...listed].filter((receipt) => !reached.has(receipt)), [], "payments no scroll reaches");
    assert.equal(reached.size, 500);

    const [collected] = await app.select("SELECT receipt_no FROM fees WHERE amount = 2500");
    const search = "#fee-search";
    const rows = ".fees-transaction";
    const oldestListed = String(newest[newest.length - 1].receipt_no);
    for (const [text, receipts] of [
      ["Payer 7 Rao", [String(collected.receipt_no)]],
      [`Payer ${paymentCount} Rao`, [String(paymentCount)]],
      [`Payer ${oldestListed} Rao`, [oldestListed]],
    ]) {
      assert.deepEqual(await searchFinds(app, search, text, rows, "data-receipt-no"), receipts, `the search for "${text}"`);
    }
    // The payments older than the newest 500 are not the desk's rows, also not by search.
    assert.deepEqual(await searchFinds(app, search, "Payer 3 Rao", rows, "data-receipt-no"), []);
  } finally {
    await app.quit();
  }
});
