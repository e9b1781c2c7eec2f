// The placement tracker in the real program: one record per student, the three figures over
// every record, the status filter and the search, and deletion after the question.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { openView, pageSettled, setValue, signIn, waitForBanner } from "./session.mjs";

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function seedStudents(app) {
  const insert =
    "INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ($1, '9800000000', $2, '2025-01-10', 5000)";
  await app.sql(insert, ["ravi kumar", "PGDCA"]);
  await app.sql(insert, ["Meera Shah", "B.C.A."]);
  await app.sql(insert, ["Arun Das", "PGDCA"]);
  const rows = await app.select("SELECT id, full_name FROM students");
  return Object.fromEntries(rows.map((row) => [row.full_name, row.id]));
}

async function openPlacements(app) {
  await openView(app, "Placement Tracker", "Academics");
  await app.driver.wait(until.elementLocated(By.css(".placement-list")), 10000);
}

async function publish(app, record) {
  const form = await app.driver.findElement(By.css(".placement-tracker form"));
  // The candidates arrive with the view's first load.
  await app.driver.wait(until.elementLocated(By.css(`.placement-tracker select[name=student_id] option[value="${record.student_id}"]`)), 10000);
  for (const [name, value] of Object.entries(record)) {
    await setValue(app, await form.findElement(By.name(name)), String(value));
  }
  await form.findElement(By.css("button[type=submit]")).click();
  await waitForBanner(app, ".placement-tracker", "✅ Placement record tracking card updated successfully!", { partial: true });
}

async function boardState(app) {
  return app.driver.executeScript(
    `return {
       cards: [...document.querySelectorAll(".placement-tracker [data-stat-value]")].map((value) => value.innerText.trim()),
       rows: [...document.querySelectorAll(".placement-list tbody tr")].map((row) =>
         [...row.querySelectorAll("td")].slice(0, 5).map((cell) => cell.innerText.replace(/\\s+/g, " ").trim())),
     };`,
  );
}

async function waitForBoard(app, predicate, what) {
  let last;
  await app.driver.wait(async () => predicate((last = await boardState(app))), 10000, what).catch((error) => {
    throw new Error(`${error.message}; board was ${JSON.stringify(last)}`);
  });
  return last;
}

async function setListControl(app, css, value) {
  await setValue(app, await app.driver.findElement(By.css(`.placement-tracker ${css}`)), value);
}

test("one record per student, figures over all records, filter and search, delete after the question", async () => {
  const app = await launchApp();
  try {
    const ids = await seedStudents(app);
    await signIn(app);
    await openPlacements(app);
    await waitForBoard(app, (board) => board.rows.length === 1 && board.rows[0][0] === "No hiring events logged matching criteria filters.", "empty list");
    assert.deepEqual((await boardState(app)).cards, ["0 Candidates", "₹0 LPA", "0 Scheduled"]);

    // Saved twice for one student: one record, holding the second save, counted once.
    await publish(app, { student_id: ids["ravi kumar"], company_name: "first corp", designation: "Intern", package_ctc: 2, placement_date: "2025-02-01" });
    await publish(app, { student_id: ids["ravi kumar"], company_name: "  infosys ", designation: " Analyst ", package_ctc: 4, placement_date: "2025-03-05" });
    await publish(app, {
      student_id: ids["Meera Shah"],
      company_name: "Tata Consultancy",
      designation: "Developer",
      package_ctc: 9.5,
      placement_date: "2025-04-20",
      status: "Interview Scheduled",
    });
    await publish(app, { student_id: ids["Arun Das"], company_name: "Zoho", designation: "Support", package_ctc: 4.5, placement_date: "2024-12-01", status: "Alumni Network" });

    let board = await waitForBoard(app, (state) => state.rows.length === 3, "three records");
    assert.deepEqual(board.rows, [
      ["Meera Shah B.C.A.", "Tata Consultancy Developer", "20-Apr-2025", "₹9.5 LPA", "Interview Scheduled"],
      ["ravi kumar PGDCA", "infosys Analyst", "05-Mar-2025", "₹4.0 LPA", "Selected"],
      ["Arun Das PGDCA", "Zoho Support", "01-Dec-2024", "₹4.5 LPA", "Alumni Network"],
    ]);
    // The highest package counts the interview still scheduled.
    assert.deepEqual(board.cards, ["2 Candidates", "₹9.5 LPA", "1 Scheduled"]);
    const stored = await app.select("SELECT company_name, designation, package_ctc FROM erp_placements WHERE student_id = $1", [ids["ravi kumar"]]);
    assert.deepEqual(stored, [{ company_name: "infosys", designation: "Analyst", package_ctc: 4 }]);
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM erp_placements"))[0].n, 3);

    await checkViewFits(app, "placements");

    // Search in capitals finds small letters; the filter and the search never move the cards.
    await setListControl(app, "input[name=search]", "INFOSYS");
    board = await waitForBoard(app, (state) => state.rows.length === 1, "the search");
    assert.equal(board.rows[0][0], "ravi kumar PGDCA");
    assert.deepEqual(board.cards, ["2 Candidates", "₹9.5 LPA", "1 Scheduled"]);
    await setListControl(app, "input[name=search]", "");
    await setListControl(app, "select[name=filter]", "Alumni Network");
    board = await waitForBoard(app, (state) => state.rows.length === 1, "the filter");
    assert.equal(board.rows[0][0], "Arun Das PGDCA");
    await setListControl(app, "input[name=search]", "meera");
    await waitForBoard(app, (state) => state.rows[0][0] === "No hiring events logged matching criteria filters.", "nothing matches both");
    await setListControl(app, "input[name=search]", "");
    await setListControl(app, "select[name=filter]", "All");

    // With only ravi's 4 LPA left above the rest, the card shows it without a decimal.
    const before = app.dialogs.requests().length;
    // Clicked in the page itself: the layout may still be settling after the resizes.
    const deleteMeera = async () =>
      app.driver.executeScript(
        "arguments[0].click()",
        await app.driver.findElement(By.xpath("//tr[.//strong[.='Meera Shah']]//button[@title='Delete Placement']")),
      );
    await deleteMeera();
    const [question] = (await app.dialogs.waitForRequests(before + 1)).slice(before);
    assert.equal(question.message, "Permanently drop this student placement entry from institutional dashboard logs?");
    app.dialogs.queue("Cancel");
    await pageSettled(app);
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM erp_placements"))[0].n, 3);
    await deleteMeera();
    await app.dialogs.waitForRequests(before + 2);
    app.dialogs.queue("Ok");
    board = await waitForBoard(app, (state) => state.rows.length === 2, "Meera's record deleted");
    assert.deepEqual(board.cards, ["2 Candidates", "₹4.5 LPA", "0 Scheduled"]);

    // A deleted student's record leaves the list and the figures, but stays stored.
    await app.sql("DELETE FROM students WHERE id = $1", [ids["Arun Das"]]);
    await openView(app, "Student Directory", "Academics");
    await pageSettled(app);
    await openPlacements(app);
    board = await waitForBoard(app, (state) => state.rows.length === 1 && state.rows[0][0] === "ravi kumar PGDCA", "Arun's record gone");
    assert.deepEqual(board.cards, ["1 Candidates", "₹4 LPA", "0 Scheduled"]);
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM erp_placements WHERE student_id = $1", [ids["Arun Das"]]))[0].n, 1);
  } finally {
    await app.quit();
  }
});
