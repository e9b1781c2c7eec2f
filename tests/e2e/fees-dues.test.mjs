// The dues tracker in the real program: who is listed and in which order, the two cards, the
// search, and the fee notice placed on the clipboard.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { pasteClipboard } from "./session.mjs";
import { addPayment, addStudent, eventually, openView, replaceText, signIn, sleep, textOf, texts } from "./fees-support.mjs";

let app;
const ids = {};

before(async () => {
  app = await launchApp();
  await signIn(app);
});

after(async () => {
  if (app) await app.quit();
});

const shownNames = () => texts(app, ".dues-row .dues-row__name");

test("with no students the board shows nothing owed", async () => {
  await openView(app, "Fee Defaulters");
  await eventually(async () => (await texts(app, ".dues-empty")).length === 1, 5000, "the empty row");
  assert.equal(await textOf(app, "#dues-total [data-stat-value]"), "₹0");
  assert.equal(await textOf(app, "#dues-count [data-stat-value]"), "0 Accounts");
  assert.equal(
    await textOf(app, ".dues-empty"),
    "🎉 Excellent! No accounts matching current filters carry a collection deficit.",
  );
  assert.deepEqual(await texts(app, "[data-stat-card] > :first-child"), ["TOTAL INSTITUTE DUES OUTSTANDING", "DEFAULTER ACCOUNT COUNT"]);
  assert.deepEqual(await texts(app, ".dues-table th"), [
    "STUDENT DATA IDENTITY",
    "ENROLLED TRACK",
    "COURSE TOTAL",
    "TOTAL PAID",
    "REMAINING DUES",
    "NOTICE CLIPBOARD",
  ]);
});

test("only students who still owe are listed, largest debt first, with the totals over all of them", async () => {
  ids.unpaid = await addStudent(app, { name: "Ishaan Unpaid", course: "DCA", phone: "9811100001", fee: 8000 });
  ids.part = await addStudent(app, { name: "Kavya Partpaid", course: "Tally Prime", phone: "9811100002", fee: 10000.5 });
  ids.exact = await addStudent(app, { name: "Lalit Exact", course: "CCC", phone: "9811100003", fee: 5000 });
  ids.over = await addStudent(app, { name: "Mohan Over", course: "CCC", phone: "9811100004", fee: 3000 });
  ids.free = await addStudent(app, { name: "Nisha Free", course: "Typing", phone: "9811100005", fee: 0 });
  ids.small = await addStudent(app, { name: "Omar Small", course: "Web Design", phone: "9811100006", fee: 2500 });
  await addPayment(app, ids.part, 4000);
  await addPayment(app, ids.part, 1000, "UPI");
  await addPayment(app, ids.exact, 5000);
  await addPayment(app, ids.over, 4000);
  await addPayment(app, ids.small, 2499);

  // The board reads once per visit.
  assert.equal((await texts(app, ".dues-row")).length, 0);
  await openView(app, "Fees Management");
  await openView(app, "Fee Defaulters");
  await eventually(async () => (await texts(app, ".dues-row")).length === 3, 5000, "three rows");

  assert.deepEqual(await shownNames(), ["Ishaan Unpaid", "Kavya Partpaid", "Omar Small"]);
  // 8,000 + 5,000.5 + 1; the overpaid student does not lower it.
  assert.equal(await textOf(app, "#dues-total [data-stat-value]"), "₹13,001.5");
  assert.equal(await textOf(app, "#dues-count [data-stat-value]"), "3 Accounts");

  const cells = async (studentId) =>
    (await texts(app, `.dues-row[data-student-id="${studentId}"] td`)).map((text) => text.trim());
  const unpaid = await cells(ids.unpaid);
  assert.deepEqual(unpaid.slice(0, 5), [
    "Ishaan Unpaid\nID: STU-001 • Ph: 9811100001",
    "DCA",
    "Ref: ₹8,000",
    "₹0",
    "₹8,000",
  ]);
  assert.deepEqual((await cells(ids.part)).slice(1, 5), ["Tally Prime", "Ref: ₹10,000.5", "₹5,000", "₹5,000.5"]);
  assert.deepEqual((await texts(app, ".dues-notice-button")).map((text) => text.trim()), ["Copy Notice", "Copy Notice", "Copy Notice"]);
});

test("the search matches names and courses in any case and phone numbers as typed", async () => {
  const cases = [
    ["KAVYA", ["Kavya Partpaid"]],
    ["web DESIGN", ["Omar Small"]],
    ["98111000", ["Ishaan Unpaid", "Kavya Partpaid", "Omar Small"]],
    ["9811100006", ["Omar Small"]],
    ["lalit", []],
    ["", ["Ishaan Unpaid", "Kavya Partpaid", "Omar Small"]],
  ];
  for (const [search, names] of cases) {
    await replaceText(app, "#dues-search", search);
    assert.deepEqual(await shownNames(), names, `search ${JSON.stringify(search)}`);
    if (names.length === 0) assert.equal((await texts(app, ".dues-empty")).length, 1);
  }
  // The cards count every loaded row, whatever the search.
  await replaceText(app, "#dues-search", "kavya");
  assert.equal(await textOf(app, "#dues-count [data-stat-value]"), "3 Accounts");
  await replaceText(app, "#dues-search", "");
});

test("Copy Notice puts the fee notice on the clipboard and marks the row for 2.5 s", async () => {
  await app.screenshot("fees-dues-board");
  const rowButton = (studentId) => app.driver.findElement(By.css(`.dues-row[data-student-id="${studentId}"] .dues-notice-button`));
  // The mark's times are taken in the page, where WebDriver's round trips on a loaded machine do
  // not count: each click on a notice button, and the moment no row is marked after one was.
  await app.driver.executeScript(`
    const times = (window.__noticeMarkTimes = { clicks: [], cleared: null });
    let marked = false;
    document.addEventListener("click", (event) => {
      if (event.target.closest(".dues-notice-button")) times.clicks.push(performance.now());
    }, true);
    new MutationObserver(() => {
      const shown = document.querySelector(".dues-notice-button--copied") !== null;
      if (shown) marked = true;
      else if (marked && times.cleared === null) times.cleared = performance.now();
    }).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });`);
  await (await rowButton(ids.part)).click();
  await eventually(async () => (await texts(app, ".dues-notice-button--copied")).length === 1, 3000, "the copied mark");
  assert.equal(await textOf(app, `.dues-row[data-student-id="${ids.part}"] .dues-notice-button`), "✅ Copied");
  assert.equal(
    await pasteClipboard(app),
    [
      "📢 *FEE NOTICE - QUELNA*",
      "",
      "Dear *Kavya Partpaid*,",
      "This is a friendly notification regarding your pending installment for the *Tally Prime* curriculum track. ",
      "",
      " Outstanding Balance: *₹5,000.5*",
      "",
      "Kindly process the balance at the center help desk via UPI or Cash at your earliest convenience.",
      "",
      "Thank you,",
      "Office Administration",
      "QUELNA (Varnel)",
    ].join("\n"),
  );

  // A second copy moves the mark; the first copy's timer then clears it early.
  // A fixed time on purpose: the second copy comes 1 s into the first copy's 2.5 s mark.
  await sleep(1000);
  await (await rowButton(ids.unpaid)).click();
  await eventually(
    async () => (await textOf(app, `.dues-row[data-student-id="${ids.unpaid}"] .dues-notice-button`)) === "✅ Copied",
    3000,
    "the mark on the second row",
  );
  assert.equal((await texts(app, ".dues-notice-button--copied")).length, 1);
  await eventually(async () => (await texts(app, ".dues-notice-button--copied")).length === 0, 4000, "the mark to clear");
  const times = await app.driver.executeScript("return window.__noticeMarkTimes;");
  assert.equal(times.clicks.length, 2);
  assert.ok(times.cleared - times.clicks[0] >= 2500 - 50, `the first copy's timer ran its 2.5 s: ${JSON.stringify(times)}`);
  assert.ok(times.cleared - times.clicks[1] < 2500 - 300, `cleared by the first copy's timer, before the second's: ${JSON.stringify(times)}`);
  assert.ok((await pasteClipboard(app)).includes("Dear *Ishaan Unpaid*,\n"));
});

// A board of hundreds of defaulters draws only the rows near the screen: every one of them is
// still reached by scrolling to it, and found by the search, with its figures whole.
test("every defaulter of a long board is reached by scrolling and by the search", async () => {
  await app.sql(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
     INSERT INTO students (full_name, contact_number, course, admission_date, total_fee, photo, sync_status)
     SELECT 'Board Learner ' || i || CASE i % 4 WHEN 0 THEN ' Venkatanarasimha Subrahmanya Lakshminarayana' ELSE '' END,
            '91000' || i, 'Tally Prime', '2025-01-10', 1000 + i, '', 'synced' FROM n`,
  );
  await openView(app, "Student Directory");
  await openView(app, "Fee Defaulters");
  await eventually(async () => (await textOf(app, "#dues-count [data-stat-value]")).startsWith("4"), 10000, "the long board");
  const count = Number((await textOf(app, "#dues-count [data-stat-value]")).split(" ")[0]);
  const drawn = await app.driver.executeScript(`return document.querySelectorAll(".dues-row").length`);
  assert.ok(drawn < count / 4, `${drawn} of ${count} rows drawn at first`);
  // The smallest debt is the last row (the latest admission among equal debts).
  const [{ full_name: lastName }] = await app.select(
    `SELECT s.full_name FROM students s LEFT JOIN fees f ON s.id = f.student_id GROUP BY s.id
     HAVING ROUND(s.total_fee - COALESCE(SUM(f.amount), 0), 2) > 0
     ORDER BY ROUND(s.total_fee - COALESCE(SUM(f.amount), 0), 2) ASC, s.id DESC LIMIT 1`,
  );
  await app.driver.executeScript(`const area = document.querySelector(".dashboard-view"); area.scrollTop = area.scrollHeight;`);
  await eventually(
    async () =>
      app.driver.executeScript(
        `const view = document.querySelector(".dashboard-view").getBoundingClientRect();
         const last = [...document.querySelectorAll(".dues-row")].at(-1);
         const r = last.getBoundingClientRect();
         return last.querySelector(".dues-row__name").textContent === arguments[0] && r.top >= view.top && r.bottom <= view.bottom;`,
        lastName,
      ),
    5000,
    "the last defaulter in view after one scroll to the end",
  );
  await replaceText(app, "#dues-search", "board learner 396");
  await eventually(async () => (await shownNames()).length === 1, 5000, "the search finds one");
  assert.deepEqual(await shownNames(), ["Board Learner 396 Venkatanarasimha Subrahmanya Lakshminarayana"]);
  await replaceText(app, "#dues-search", "");
  await eventually(async () => (await app.driver.executeScript(`return document.querySelector(".dues-table").dataset.rowCount`)) === String(count), 5000, "every row back");
});
