// The staff register in the real program: adding employees with the trimming rules, the list
// in SQLite's text order, the search that leaves the cards alone, delete after the question,
// one row for two clicks, and a table of the wrong shape.

import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { pageSettled, signIn, waitForBannerToClear } from "./session.mjs";
import {
  bannerText,
  cardTexts,
  clickSaveTwice,
  count,
  deleteRowAnswering,
  fillForm,
  formValues,
  isEmptyLine,
  openAdminView,
  setValue,
  sleep,
  submitForm,
  tableRows,
  utcDate,
  waitForBanner,
  waitForRows,
} from "./admin-support.mjs";
import { By } from "selenium-webdriver";

// Dates are shown in the local zone: the program runs in India's, east of UTC, so a stored date
// is shown as that same day.
process.env.TZ = "Asia/Kolkata";

const root = ".staff-register";
const table = ".staff-directory";
const saved = "✅ Staff record initialized successfully!";
const noMatch = "No active staff parameters logged inside matching filters.";
const createStaff = `CREATE TABLE IF NOT EXISTS staff (
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, role TEXT NOT NULL, contact_number TEXT,
  salary REAL NOT NULL DEFAULT 0, joining_date TEXT NOT NULL)`;

async function openStaff(app) {
  await openAdminView(app, "Staff Management", root);
}

async function search(app, text) {
  await setValue(app, await app.driver.findElement(By.css(`${root} input[type=search]`)), text);
}

test("employees are added trimmed, listed in text order, searched without moving the cards and removed after the question", async () => {
  const app = await launchApp();
  try {
    await app.sql(createStaff);
    for (const row of [
      ["anil verma", "Teacher", "", 30000, "2024-03-05"],
      ["Zoya Khan", "Accountant", "9000000001", 22000, "2023-11-20"],
      ["Bela Rao", "Admin Support", "9000000002", 15000.5, "2025-01-01"],
    ]) {
      await app.sql("INSERT INTO staff (name, role, contact_number, salary, joining_date) VALUES ($1, $2, $3, $4, $5)", row);
    }
    await signIn(app);
    await openStaff(app);

    // Capitals sort before small letters.
    const seeded = await waitForRows(app, table, (rows) => rows.length === 3, "the seeded staff");
    assert.deepEqual(seeded, [
      ["Bela Rao Ph: 9000000002", "Admin Support", "01-Jan-2025", "₹15,000.5", ""],
      ["Zoya Khan Ph: 9000000001", "Accountant", "20-Nov-2023", "₹22,000", ""],
      ["anil verma Ph: Not Logged", "Teacher", "05-Mar-2024", "₹30,000", ""],
    ]);
    assert.deepEqual(await cardTexts(app, root), ["Active Employee Strength 3 Members", "Estimated Monthly Payroll Commitment ₹67,000.5"]);
    assert.deepEqual(await formValues(app, root, ["name", "role", "contact_number", "salary", "joining_date"]), {
      name: "",
      role: "Teacher",
      contact_number: "",
      salary: "",
      joining_date: utcDate(),
    });

    // Name and contact are trimmed, the salary takes paise, a negative one lowers the total.
    await submitForm(app, root, { name: "  Ravi Kumar  ", role: "Receptionist", contact_number: " 98765 43210 ", salary: "18500.25", joining_date: "2026-02-14" });
    await waitForBanner(app, root, saved);
    await submitForm(app, root, { name: "Debt Case", salary: "-1000", joining_date: "2026-02-15" });
    await waitForBanner(app, root, saved);
    await waitForRows(app, table, (rows) => rows.length === 5, "five employees");
    assert.deepEqual(await app.select("SELECT name, role, contact_number, salary, joining_date FROM staff WHERE name LIKE 'R%'"), [
      { name: "Ravi Kumar", role: "Receptionist", contact_number: "98765 43210", salary: 18500.25, joining_date: "2026-02-14" },
    ]);
    assert.deepEqual(await app.select("SELECT role, contact_number, salary FROM staff WHERE name = 'Debt Case'"), [
      { role: "Teacher", contact_number: "", salary: -1000 },
    ]);
    assert.deepEqual(await cardTexts(app, root), ["Active Employee Strength 5 Members", "Estimated Monthly Payroll Commitment ₹84,500.75"]);
    assert.deepEqual(await formValues(app, root, ["name", "role", "contact_number", "salary", "joining_date"]), {
      name: "",
      role: "Teacher",
      contact_number: "",
      salary: "",
      joining_date: utcDate(),
    });
    assert.deepEqual((await tableRows(app, table)).map((row) => row[0]), [
      "Bela Rao Ph: 9000000002",
      "Debt Case Ph: Not Logged",
      "Ravi Kumar Ph: 98765 43210",
      "Zoya Khan Ph: 9000000001",
      "anil verma Ph: Not Logged",
    ]);

    // The success line goes after three seconds; a blank name then saves and says nothing.
    await waitForBannerToClear(app, root, 3300);
    assert.equal(await bannerText(app, root), "");
    await submitForm(app, root, { name: "    ", salary: "100" });
    await pageSettled(app);
    assert.equal(await bannerText(app, root), "");
    assert.equal(await count(app, "SELECT COUNT(*) FROM staff"), 5);

    // Part of a role in capitals lists every employee of that role; the cards count everyone.
    await search(app, "TEACH");
    await waitForRows(app, table, (rows) => rows.length === 2, "the teachers");
    assert.deepEqual((await tableRows(app, table)).map((row) => row[0]), ["Debt Case Ph: Not Logged", "anil verma Ph: Not Logged"]);
    await search(app, "kumar");
    await waitForRows(app, table, (rows) => rows.length === 1 && rows[0][0].startsWith("Ravi Kumar"), "a name in small letters");
    await search(app, "nobody here");
    await waitForRows(app, table, (rows) => isEmptyLine(rows, noMatch), "the empty line");
    assert.deepEqual(await cardTexts(app, root), ["Active Employee Strength 5 Members", "Estimated Monthly Payroll Commitment ₹84,500.75"]);
    await search(app, "");
    await waitForRows(app, table, (rows) => rows.length === 5, "every employee again");

    await checkViewFits(app, "staff");

    // Cancel keeps the employee; OK removes exactly that row.
    const [{ id }] = await app.select("SELECT id FROM staff WHERE name = 'Zoya Khan'");
    const row = `${table} tr[data-staff-id="${id}"]`;
    const question = await deleteRowAnswering(app, row, "Remove Employee", "Cancel");
    assert.equal(question, "Are you sure you want to completely remove Zoya Khan from the active staff index?");
    await pageSettled(app);
    assert.equal(await count(app, "SELECT COUNT(*) FROM staff WHERE id = $1", [id]), 1);
    assert.equal((await tableRows(app, table)).length, 5);
    await deleteRowAnswering(app, row, "Remove Employee", "Ok");
    await waitForRows(app, table, (rows) => rows.length === 4 && !rows.some((cells) => cells[0].startsWith("Zoya")), "Zoya Khan removed");
    assert.equal(await count(app, "SELECT COUNT(*) FROM staff"), 4);
    assert.deepEqual(await cardTexts(app, root), ["Active Employee Strength 4 Members", "Estimated Monthly Payroll Commitment ₹62,500.75"]);
  } finally {
    await app.quit();
  }
});

test("two clicks on save in the same moment store one employee", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openStaff(app);
    await waitForRows(app, table, (rows) => isEmptyLine(rows, noMatch), "the empty register");
    await fillForm(app, root, { name: "Once Only", salary: "12000" });
    await clickSaveTwice(app, root);
    await waitForBanner(app, root, saved);
    await waitForRows(app, table, (rows) => rows.length === 1 && rows[0][0].startsWith("Once Only"), "the one employee");
    await pageSettled(app);
    assert.equal(await count(app, "SELECT COUNT(*) FROM staff"), 1);
  } finally {
    await app.quit();
  }
});

test("a staff table of the wrong shape is listed with its fallbacks and refuses a save with the banner", async () => {
  const app = await launchApp();
  try {
    await app.sql("CREATE TABLE staff (id INTEGER PRIMARY KEY, name TEXT)");
    await app.sql("INSERT INTO staff (name) VALUES (''), ('Solo')");
    await signIn(app);
    await openStaff(app);
    const rows = await waitForRows(app, table, (list) => list.length === 2, "the two odd rows");
    assert.deepEqual(rows, [
      ["UNNAMED STAFF Ph: Not Logged", "Staff", "N/A", "₹0", ""],
      ["Solo Ph: Not Logged", "Staff", "N/A", "₹0", ""],
    ]);
    assert.deepEqual(await cardTexts(app, root), ["Active Employee Strength 2 Members", "Estimated Monthly Payroll Commitment ₹0"]);

    await submitForm(app, root, { name: "Kept Typing", contact_number: "12345", salary: "9000" });
    await waitForBanner(app, root, "❌ Failed to save employee profile parameters.");
    assert.deepEqual(await formValues(app, root, ["name", "contact_number", "salary"]), { name: "Kept Typing", contact_number: "12345", salary: "9000" });
    // An error stays: it is not cleared by a timer.
    // A fixed time on purpose: a success message goes after 3,000 ms; the error must outlast that.
    await sleep(3300);
    assert.equal(await bannerText(app, root), "❌ Failed to save employee profile parameters.");
    assert.equal(await count(app, "SELECT COUNT(*) FROM staff"), 2);
  } finally {
    await app.quit();
  }
});
