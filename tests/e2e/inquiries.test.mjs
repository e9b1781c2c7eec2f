// The enquiry log in the real program: the list in its date order, the cards over every row,
// search and filter that leave them alone, adding with the trimming rules and the default
// next-call date, the status per row, delete after the question, one row for two clicks, and
// a table of the wrong shape.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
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
  optionsOf,
  setValue,
  sleep,
  submitForm,
  tableRows,
  utcDate,
  waitForBanner,
  waitForRows,
} from "./admin-support.mjs";

// Dates are shown in the local zone: the program runs in India's, east of UTC, so a stored date
// is shown as that same day.
process.env.TZ = "Asia/Kolkata";

const root = ".inquiry-board";
const table = ".inquiry-ledger";
const saved = "✅ Prospective lead successfully registered!";
const noMatch = "No active inquiries match your search options.";
const dayMs = 86_400_000;
const formFields = ["candidate_name", "phone_number", "course_interested", "lead_source", "follow_up_date", "notes"];
const createInquiries = `CREATE TABLE IF NOT EXISTS erp_inquiries (
  id INTEGER PRIMARY KEY AUTOINCREMENT, candidate_name TEXT NOT NULL, phone_number TEXT NOT NULL,
  course_interested TEXT NOT NULL, lead_source TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'Open',
  follow_up_date TEXT, notes TEXT)`;

async function openInquiries(app) {
  await openAdminView(app, "Inquiries & Leads", root);
}

async function names(app) {
  return (await tableRows(app, table)).map((row) => row[0].split(" Ph: ")[0]);
}

async function waitForNames(app, expected) {
  let last;
  await app.driver
    .wait(async () => JSON.stringify((last = await names(app))) === JSON.stringify(expected), 10000)
    .catch(() => {
      throw new Error(`names ${JSON.stringify(expected)} expected, saw ${JSON.stringify(last)}`);
    });
}

async function searchAndFilter(app, search, filter) {
  await setValue(app, await app.driver.findElement(By.css(`${root} input[type=search]`)), search);
  await setValue(app, await app.driver.findElement(By.css(`${root} select[name=status-filter]`)), filter);
}

test("enquiries list by next call, search and filter leave the cards alone, and new ones are trimmed with the default date", async () => {
  const app = await launchApp();
  try {
    await app.sql(createInquiries);
    for (const row of [
      ["Asha Mehta", "9811100001", "tally prime", "Walk-in", "Open", "2026-05-10", ""],
      ["bharat singh", "9822200002", "PGDCA", "Phone Call", "Joined", "2026-05-01", "wants evening batch"],
      ["Chitra", "9833300003", "React Stack", "Social Media", "Interested", "2026-05-10", ""],
      ["Dev", "9844400004", "DCA", "Student Referral", "Not Interested", null, ""],
    ]) {
      await app.sql(
        "INSERT INTO erp_inquiries (candidate_name, phone_number, course_interested, lead_source, status, follow_up_date, notes) VALUES ($1, $2, $3, $4, $5, $6, $7)",
        row,
      );
    }
    await signIn(app);
    await openInquiries(app);

    // No date first, then the earliest call; the newest first among equal dates.
    const rows = await waitForRows(app, table, (list) => list.length === 4, "the seeded enquiries");
    assert.deepEqual(rows, [
      ["Dev Ph: 9844400004 • Student Referral", "DCA", "", "Not Interested", ""],
      ['bharat singh Ph: 9822200002 • Phone Call "wants evening batch"', "PGDCA", "01 May", "Joined", ""],
      ["Chitra Ph: 9833300003 • Social Media", "React Stack", "10 May", "Interested", ""],
      ["Asha Mehta Ph: 9811100001 • Walk-in", "tally prime", "10 May", "Open", ""],
    ]);
    const cards = ["Total Leads Handled 4 Records", "Active Pipelines / Follow-ups 2 Prospects", "Enrollment Conversion Rate 25% Joined"];
    assert.deepEqual(await cardTexts(app, root), cards);
    assert.deepEqual(await optionsOf(app, `${root} select[name=status-filter]`), [
      ["All", "All Inquiries"],
      ["Open", "Open"],
      ["Interested", "Interested"],
      ["Joined", "Joined"],
      ["Not Interested", "Not Interested"],
    ]);

    // Names and courses in any case, phone numbers as typed, the status filter on top.
    for (const [search, filter, expected] of [
      ["BHARAT", "All", ["bharat singh"]],
      ["TALLY", "All", ["Asha Mehta"]],
      ["00002", "All", ["bharat singh"]],
      ["", "Open", ["Asha Mehta"]],
      ["a", "Interested", ["Chitra"]],
      ["98", "Not Interested", ["Dev"]],
      ["", "All", ["Dev", "bharat singh", "Chitra", "Asha Mehta"]],
    ]) {
      await searchAndFilter(app, search, filter);
      await waitForNames(app, expected);
      assert.deepEqual(await cardTexts(app, root), cards, `cards after searching ${search} in ${filter}`);
    }
    await searchAndFilter(app, "nobody", "All");
    await waitForRows(app, table, (list) => isEmptyLine(list, noMatch), "the empty line");
    await searchAndFilter(app, "", "All");

    // A new enquiry: texts trimmed, stored Open, the next call a day ahead in UTC.
    const tomorrow = utcDate(dayMs);
    assert.deepEqual(await formValues(app, root, formFields), {
      candidate_name: "",
      phone_number: "",
      course_interested: "",
      lead_source: "Walk-in",
      follow_up_date: tomorrow,
      notes: "",
    });
    await submitForm(app, root, {
      candidate_name: "  Pelan Rusko ",
      phone_number: " 9876543210 ",
      course_interested: " React Stack Development ",
      lead_source: "Social Media",
      notes: "  asked about fees  ",
    });
    await waitForBanner(app, root, saved);
    await waitForRows(app, table, (list) => list.length === 5, "five enquiries");
    assert.deepEqual(
      await app.select("SELECT candidate_name, phone_number, course_interested, lead_source, status, follow_up_date, notes FROM erp_inquiries WHERE id = 5"),
      [{ candidate_name: "Pelan Rusko", phone_number: "9876543210", course_interested: "React Stack Development", lead_source: "Social Media", status: "Open", follow_up_date: tomorrow, notes: "asked about fees" }],
    );
    assert.deepEqual(await formValues(app, root, formFields), {
      candidate_name: "",
      phone_number: "",
      course_interested: "",
      lead_source: "Walk-in",
      follow_up_date: tomorrow,
      notes: "",
    });

    // Values of spaces only pass the form and are stored as empty text.
    await submitForm(app, root, { candidate_name: "   ", phone_number: "  ", course_interested: " ", follow_up_date: "2026-04-01" });
    await waitForRows(app, table, (list) => list.length === 6, "six enquiries");
    assert.deepEqual(await app.select("SELECT candidate_name, phone_number, course_interested, status FROM erp_inquiries WHERE id = 6"), [
      { candidate_name: "", phone_number: "", course_interested: "", status: "Open" },
    ]);
    await waitForBannerToClear(app, root, 3300);
    assert.equal(await bannerText(app, root), "");

    // A status chosen in a row is written at once and the cards follow.
    await setValue(app, await app.driver.findElement(By.css(`${table} tr[data-inquiry-id="1"] select`)), "Joined");
    await app.driver.wait(
      async () => (await cardTexts(app, root))[2] === "Enrollment Conversion Rate 33% Joined",
      10000,
      "the rate after a second conversion",
    );
    assert.deepEqual(await cardTexts(app, root), [
      "Total Leads Handled 6 Records",
      "Active Pipelines / Follow-ups 3 Prospects",
      "Enrollment Conversion Rate 33% Joined",
    ]);
    assert.equal(await count(app, "SELECT COUNT(*) FROM erp_inquiries WHERE id = 1 AND status = 'Joined'"), 1);

    await checkViewFits(app, "inquiries");

    // Cancel keeps the enquiry; OK deletes it.
    const devRow = `${table} tr[data-inquiry-id="4"]`;
    assert.equal(await deleteRowAnswering(app, devRow, "Delete Inquiry", "Cancel"), "Permanently remove inquiry history for Dev?");
    await pageSettled(app);
    assert.equal(await count(app, "SELECT COUNT(*) FROM erp_inquiries WHERE id = 4"), 1);
    await deleteRowAnswering(app, devRow, "Delete Inquiry", "Ok");
    await waitForRows(app, table, (list) => list.length === 5, "Dev deleted");
    assert.equal(await count(app, "SELECT COUNT(*) FROM erp_inquiries WHERE id = 4"), 0);
    assert.equal((await cardTexts(app, root))[0], "Total Leads Handled 5 Records");
  } finally {
    await app.quit();
  }
});

test("an empty log shows zeros on every card, and two clicks on save in the same moment store one enquiry", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openInquiries(app);
    await waitForRows(app, table, (rows) => isEmptyLine(rows, noMatch), "the empty log");
    assert.deepEqual(await cardTexts(app, root), [
      "Total Leads Handled 0 Records",
      "Active Pipelines / Follow-ups 0 Prospects",
      "Enrollment Conversion Rate 0% Joined",
    ]);
    await fillForm(app, root, { candidate_name: "Once", phone_number: "9000000000", course_interested: "DCA" });
    await clickSaveTwice(app, root);
    await waitForBanner(app, root, saved);
    await waitForNames(app, ["Once"]);
    await pageSettled(app);
    assert.equal(await count(app, "SELECT COUNT(*) FROM erp_inquiries"), 1);
  } finally {
    await app.quit();
  }
});

test("an enquiry table of the wrong shape refuses a save with the banner and keeps the form", async () => {
  const app = await launchApp();
  try {
    await app.sql("CREATE TABLE erp_inquiries (id INTEGER PRIMARY KEY, candidate_name TEXT)");
    await signIn(app);
    await openInquiries(app);
    await submitForm(app, root, { candidate_name: "Kept", phone_number: "9000000000", course_interested: "DCA" });
    await waitForBanner(app, root, "❌ Failed to secure lead entry.");
    const kept = await formValues(app, root, ["candidate_name", "phone_number", "course_interested"]);
    assert.deepEqual(kept, { candidate_name: "Kept", phone_number: "9000000000", course_interested: "DCA" });
    assert.equal(await count(app, "SELECT COUNT(*) FROM erp_inquiries"), 0);
  } finally {
    await app.quit();
  }
});
