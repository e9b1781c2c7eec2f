// The expense ledger in the real program: vouchers refused and accepted, one voucher for a
// double submit, the list's order, filter and search beside totals that count every voucher,
// and the void after the question.

// The program shows stored dates in the local calendar; India's is ahead of UTC.
process.env.TZ = "Asia/Kolkata";

import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { dirname } from "node:path";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { openView, pageSettled, signIn, waitForBannerToClear } from "./session.mjs";
import { setValue, dialogMessages, eventually, replaceText, sleep, texts } from "./fees-support.mjs";

const REFUSAL = "Voucher debit volume must be greater than zero.";
const LOGGED = "✅ Expense voucher logged and balance sheets updated!";
const EMPTY = "No active debit logs recorded inside selected filters.";

// ---- dates, worked out here apart from the page's own code ---------------------------------

const now = new Date();
const thisMonth = now.toISOString().slice(0, 7);
const [thisYear, thisMonthNumber] = thisMonth.split("-").map(Number);
const monthText = (year, month) => `${year}-${String(month).padStart(2, "0")}`;
const nextMonth = thisMonthNumber === 12 ? monthText(thisYear + 1, 1) : monthText(thisYear, thisMonthNumber + 1);
const sameMonthLastYear = monthText(thisYear - 1, thisMonthNumber);
// "2026-12-02" as the list shows it in India: 2/12/2026.
const shown = (iso) => {
  const [year, month, day] = iso.split("-").map(Number);
  return `${day}/${month}/${year}`;
};

// ---- driving the page ----------------------------------------------------------------------

async function openLedger(app) {
  await openView(app, "Expenses");
  await app.driver.wait(until.elementLocated(By.css(".expense-ledger .expense-list")), 10000);
}

const formField = (name) => `.expense-ledger form [name="${name}"]`;

// A date field takes no typed text reliably; its value is set the way choosing a day does.
async function setDate(app, iso) {
  await app.driver.executeScript(
    `const field = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, arguments[1]);
     field.dispatchEvent(new Event("input", { bubbles: true }));`,
    formField("date"),
    iso,
  );
}

async function fillVoucher(app, { amount, category, date, remarks }) {
  await replaceText(app, formField("amount"), String(amount));
  if (category) await setValue(app, formField("category"), category);
  if (date) await setDate(app, date);
  await replaceText(app, formField("remarks"), remarks);
}

async function submitVoucher(app) {
  await app.driver.findElement(By.css(".expense-ledger form button[type=submit]")).click();
}

async function formValues(app) {
  return app.driver.executeScript(
    `const form = document.querySelector(".expense-ledger form");
     return Object.fromEntries(["amount", "category", "date", "remarks"].map((name) => [name, form.elements[name].value]));`,
  );
}

async function banner(app) {
  const [text] = await texts(app, ".expense-ledger .status-banner");
  return text ?? "";
}

async function cards(app) {
  const [month] = await texts(app, ".expense-month-total");
  const [all] = await texts(app, ".expense-all-total");
  return { month, all };
}

// The list as drawn: date, category, remarks, debit of every row, or the one empty line.
async function listRows(app) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll(".expense-list tbody tr")].map((row) =>
       [...row.querySelectorAll("td")].slice(0, 4).map((cell) => cell.innerText.trim()));`,
  );
}

async function listedIds(app) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll(".expense-list tbody tr[data-expense-id]")].map((row) => Number(row.dataset.expenseId));`,
  );
}

async function waitForList(app, predicate, what) {
  let last;
  return eventually(
    async () => {
      last = await listRows(app);
      return predicate(last) && last;
    },
    8000,
    what,
  ).catch((error) => {
    throw new Error(`${error.message}; list was ${JSON.stringify(last)}`);
  });
}

const storedVouchers = (app) => app.select("SELECT id, amount, category, date, remarks FROM expenses ORDER BY id");

// Waits for the next message box or question after `before` of them and answers it.
async function answerNextDialog(app, before, answer) {
  const message = await eventually(() => dialogMessages(app).length > before && dialogMessages(app)[before], 8000, "a dialog");
  app.dialogs.queue(answer);
  return message;
}

// ---- the tests -----------------------------------------------------------------------------

test("a voucher of 0 or less is refused, 0.5 is logged, and a double submit stores one voucher", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openLedger(app);
    await waitForList(app, (rows) => rows.length === 1 && rows[0][0] === EMPTY, "the empty list");
    assert.deepEqual(await cards(app), { month: "₹0", all: "₹0" });
    const today = new Date().toISOString().slice(0, 10);
    assert.deepEqual(await formValues(app), { amount: "", category: "Salaries", date: today, remarks: "" });
    assert.deepEqual(await texts(app, `${formField("category")} option`), [
      "Salaries",
      "Rent & Maintenance",
      "Electricity & Utilities",
      "Marketing & Printing",
      "Lab Equipment Assets",
      "Miscellaneous Costs",
    ]);

    // Zero and a negative amount pass the form's own check and are refused in a message box;
    // the form keeps what was typed and nothing is stored.
    for (const amount of ["0", "-250"]) {
      const before = dialogMessages(app).length;
      await fillVoucher(app, { amount, category: "Marketing & Printing", remarks: "Refused voucher" });
      await submitVoucher(app);
      assert.equal(await answerNextDialog(app, before, "Ok"), REFUSAL);
      await pageSettled(app);
      assert.deepEqual(await formValues(app), { amount, category: "Marketing & Printing", date: today, remarks: "Refused voucher" });
      assert.equal(await banner(app), "");
    }
    assert.deepEqual(await storedVouchers(app), []);

    // Half a rupee is a voucher; the remarks are stored trimmed and the form starts afresh.
    await fillVoucher(app, { amount: "0.5", category: "Miscellaneous Costs", remarks: "  Paper clips  " });
    await submitVoucher(app);
    await eventually(async () => (await banner(app)) === LOGGED, 5000, "the logged banner");
    await waitForList(app, (rows) => rows.length === 1 && rows[0][2] === "Paper clips", "the new voucher");
    assert.deepEqual(await storedVouchers(app), [{ id: 1, amount: 0.5, category: "Miscellaneous Costs", date: today, remarks: "Paper clips" }]);
    assert.deepEqual(await formValues(app), { amount: "", category: "Salaries", date: today, remarks: "" });
    assert.deepEqual(await listRows(app), [[shown(today), "Miscellaneous Costs", "Paper clips", "-₹0.5"]]);
    assert.deepEqual(await cards(app), { month: "₹0.5", all: "₹0.5" });
    // The success clears itself.
    await waitForBannerToClear(app, ".expense-ledger", 5000);

    // Two submits in one moment (a double press of Enter) write one voucher; a description of
    // blanks passes the required check and is stored empty.
    await fillVoucher(app, { amount: "250.75", category: "Lab Equipment Assets", date: `${sameMonthLastYear}-03`, remarks: "   " });
    await app.driver.executeScript(
      `const form = document.querySelector(".expense-ledger form");
       form.requestSubmit();
       form.requestSubmit();`,
    );
    await waitForList(app, (rows) => rows.length === 2, "the second voucher");
    await pageSettled(app);
    const stored = await storedVouchers(app);
    assert.equal(stored.length, 2, "one voucher for the double submit");
    assert.deepEqual(stored[1], { id: 2, amount: 250.75, category: "Lab Equipment Assets", date: `${sameMonthLastYear}-03`, remarks: "" });
    // A voucher of another year counts in the cumulative total only.
    assert.deepEqual(await cards(app), { month: "₹0.5", all: "₹251.25" });
  } finally {
    await app.quit();
  }
});

test("vouchers are listed newest first, filtered and searched without moving the totals, and voided after the question", async () => {
  const app = await launchApp();
  try {
    const seed = [
      [15000, "Salaries", `${thisMonth}-02`, "Staff salaries"],
      [1200, "Rent & Maintenance", `${thisMonth}-02`, "Roof repair by Salim"],
      [800, "Electricity & Utilities", `${sameMonthLastYear}-20`, "Power bill"],
      [300, "Marketing & Printing", `${nextMonth}-10`, "Leaflets"],
      [45.5, "Salaries", `${thisMonth}-01`, "Tea for the SALARIES meeting"],
    ];
    for (const values of seed) {
      await app.sql("INSERT INTO expenses (amount, category, date, remarks) VALUES ($1, $2, $3, $4)", values);
    }
    await signIn(app);
    await openLedger(app);

    // Later dates first; the two vouchers of one day with the later-entered one first.
    await waitForList(app, (rows) => rows.length === 5, "the seeded vouchers");
    assert.deepEqual(await listedIds(app), [4, 2, 1, 5, 3]);
    assert.deepEqual((await listRows(app))[0], [shown(`${nextMonth}-10`), "Marketing & Printing", "Leaflets", "-₹300"]);
    assert.deepEqual((await listRows(app))[2], [shown(`${thisMonth}-02`), "Salaries", "Staff salaries", "-₹15,000"]);
    // This month: 15000 + 1200 + 45.5; a voucher of next month or of this month last year is
    // counted only in the cumulative total.
    const totals = { month: "₹16,245.5", all: "₹17,345.5" };
    assert.deepEqual(await cards(app), totals);

    // The filter takes the exact category; the search reads remarks and category in any case.
    const filter = ".expense-ledger select[name=category-filter]";
    assert.deepEqual((await texts(app, `${filter} option`)).slice(0, 2), ["All Costs", "Salaries"]);
    await setValue(app, filter, "Salaries");
    await waitForList(app, (rows) => rows.length === 2, "the salaries");
    assert.deepEqual(await listedIds(app), [1, 5]);
    assert.deepEqual(await cards(app), totals);

    const search = ".expense-ledger input[type=search]";
    await replaceText(app, search, "salim");
    await waitForList(app, (rows) => rows.length === 1 && rows[0][0] === EMPTY, "no salaries by Salim");
    await setValue(app, filter, "All");
    await waitForList(app, (rows) => rows.length === 1 && rows[0][2] === "Roof repair by Salim", "Salim's repair");
    await replaceText(app, search, "SALARIES");
    await waitForList(app, (rows) => rows.length === 2, "salaries by remarks or category");
    assert.deepEqual(await listedIds(app), [1, 5]);
    await replaceText(app, search, "utilities");
    await waitForList(app, (rows) => rows.length === 1, "found by its category");
    assert.deepEqual(await listedIds(app), [3]);
    assert.deepEqual(await cards(app), totals);
    await replaceText(app, search, "");
    await waitForList(app, (rows) => rows.length === 5, "the whole list again");

    await checkViewFits(app, "expenses");

    // Void: the question names the plain amount; Cancel keeps the voucher, OK removes it.
    const voidButton = (id) => app.driver.findElement(By.css(`.expense-list tr[data-expense-id="${id}"] button[title="Void Expense Line"]`));
    let before = dialogMessages(app).length;
    await (await voidButton(1)).click();
    assert.equal(
      await answerNextDialog(app, before, "Cancel"),
      "Are you absolutely sure you want to permanently void expense record #1 totaling ₹15000? This alters financial history grids.",
    );
    await pageSettled(app);
    assert.equal((await storedVouchers(app)).length, 5);
    assert.deepEqual(await listedIds(app), [4, 2, 1, 5, 3]);
    assert.deepEqual(await cards(app), totals);

    before = dialogMessages(app).length;
    await (await voidButton(5)).click();
    assert.equal(
      await answerNextDialog(app, before, "Ok"),
      "Are you absolutely sure you want to permanently void expense record #5 totaling ₹45.5? This alters financial history grids.",
    );
    await waitForList(app, (rows) => rows.length === 4, "the voided voucher gone");
    assert.deepEqual(await listedIds(app), [4, 2, 1, 3]);
    assert.deepEqual((await storedVouchers(app)).map((row) => row.id), [1, 2, 3, 4]);
    assert.deepEqual(await cards(app), { month: "₹16,200", all: "₹17,300" });
    // Voiding shows no message of its own.
    await pageSettled(app);
    assert.equal(dialogMessages(app).length, before + 1);
  } finally {
    await app.quit();
  }
});

// A database whose expense table refuses large amounts and every delete, as a stricter copy of
// the table might: the ledger's CREATE IF NOT EXISTS leaves it as it is.
function prepareRefusingTable(paths) {
  mkdirSync(dirname(paths.database), { recursive: true });
  execFileSync("sqlite3", [paths.database], {
    encoding: "utf8",
    input: `PRAGMA journal_mode = WAL;
      CREATE TABLE expenses (id INTEGER PRIMARY KEY AUTOINCREMENT, amount REAL NOT NULL CHECK (amount < 100000),
        category TEXT NOT NULL, date TEXT NOT NULL, remarks TEXT);
      INSERT INTO expenses (amount, category, date, remarks) VALUES (500, 'Salaries', '2026-01-05', 'Kept voucher');
      CREATE TRIGGER vouchers_are_kept BEFORE DELETE ON expenses BEGIN SELECT RAISE(ABORT, 'vouchers are kept'); END;`,
  });
}

test("a refused insert says so in the banner and keeps the form; a refused void says so in a message box", async () => {
  const app = await launchApp({ prepare: prepareRefusingTable });
  try {
    await signIn(app);
    await openLedger(app);
    await waitForList(app, (rows) => rows.length === 1 && rows[0][2] === "Kept voucher", "the kept voucher");

    await fillVoucher(app, { amount: "150000", category: "Rent & Maintenance", date: "2026-02-10", remarks: "New lab wing" });
    await submitVoucher(app);
    await eventually(async () => (await banner(app)) === "❌ Failed to secure cash outflow transaction record.", 5000, "the error banner");
    assert.deepEqual(await formValues(app), { amount: "150000", category: "Rent & Maintenance", date: "2026-02-10", remarks: "New lab wing" });
    // The error stays until the next message.
    // A fixed time on purpose: a success message goes after 3,000 ms; the error must outlast that.
    await sleep(3500);
    assert.equal(await banner(app), "❌ Failed to secure cash outflow transaction record.");

    await replaceText(app, formField("amount"), "99999.99");
    await submitVoucher(app);
    await eventually(async () => (await banner(app)) === LOGGED, 5000, "the logged banner");
    await waitForList(app, (rows) => rows.length === 2, "the accepted voucher");
    assert.deepEqual(await cards(app), { month: thisMonth === "2026-02" ? "₹99,999.99" : "₹0", all: "₹1,00,499.99" });

    const before = dialogMessages(app).length;
    await app.driver.findElement(By.css('.expense-list tr[data-expense-id="1"] button[title="Void Expense Line"]')).click();
    await answerNextDialog(app, before, "Ok");
    assert.equal(await answerNextDialog(app, before + 1, "Ok"), "Database mutation request rejected.");
    await pageSettled(app);
    assert.deepEqual(await listedIds(app), [2, 1]);
    assert.equal((await storedVouchers(app)).length, 2);
  } finally {
    await app.quit();
  }
});
