// The task desk in the real program: the fallback assignees without a staff register, the
// staff names with one, the order of priorities, the author from the session, the status per
// row and its filter, delete after the question, the dashboard's urgent card, one row for two
// clicks, a table of the wrong shape, and the roles that see the administration views.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { atBothWindowSizes, choicesCut, openView, pageSettled, signIn, textsCut, waitForBannerToClear } from "./session.mjs";
import {
  bannerText,
  clickSaveTwice,
  count,
  deleteRowAnswering,
  fillForm,
  formValues,
  isEmptyLine,
  logOut,
  menuViewKeys,
  openAdminView,
  optionsOf,
  setValue,
  sleep,
  submitForm,
  tableRows,
  waitForBanner,
  waitForRows,
} from "./admin-support.mjs";

const root = ".task-desk";
const table = ".task-board";
const saved = "✅ Operational assignment logged onto task boards!";
const noMatch = "No operational assignments found in this status grid matching configurations.";
const assigneeCss = `${root} form select[name=assigned_to]`;
const createStaff = `CREATE TABLE IF NOT EXISTS staff (
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, role TEXT NOT NULL, contact_number TEXT,
  salary REAL NOT NULL DEFAULT 0, joining_date TEXT NOT NULL)`;
const createUsers =
  "CREATE TABLE IF NOT EXISTS erp_users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL, password TEXT NOT NULL, staff_name TEXT NOT NULL, role TEXT NOT NULL)";

async function openTasks(app) {
  await openAdminView(app, "Operations Task Desk", root);
}

async function titles(app) {
  return app.driver.executeScript(`return [...document.querySelectorAll("${table} .task-title")].map((title) => title.textContent);`);
}

async function waitForTitles(app, expected) {
  let last;
  await app.driver
    .wait(async () => JSON.stringify((last = await titles(app))) === JSON.stringify(expected), 10000)
    .catch(() => {
      throw new Error(`titles ${JSON.stringify(expected)} expected, saw ${JSON.stringify(last)}`);
    });
}

async function filterBy(app, value) {
  await setValue(app, await app.driver.findElement(By.css(`${root} select[name=status-filter]`)), value);
}

test("without a staff register the fallback names are offered, tasks list by priority then newest, and a status is written at once", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openTasks(app);
    await waitForRows(app, table, (rows) => isEmptyLine(rows, noMatch), "the empty board");
    await app.driver.wait(async () => (await optionsOf(app, assigneeCss)).length === 2, 10000, "the fallback names");
    assert.deepEqual(await optionsOf(app, assigneeCss), [
      ["Prof. Dalvek", "Prof. Dalvek"],
      ["Admin Office", "Admin Office"],
    ]);
    assert.deepEqual(await optionsOf(app, `${root} form select[name=priority]`), [
      ["High", "🔴 High Urgency"],
      ["Medium", "🟡 Medium Baseline"],
      ["Low", "🔵 Low Priority"],
    ]);
    assert.deepEqual(await formValues(app, root, ["title", "priority", "assigned_to", "notes"]), {
      title: "",
      priority: "Medium",
      assigned_to: "Prof. Dalvek",
      notes: "",
    });

    // Trimmed title and notes, the chosen assignee, the session's staff name as author; after
    // the save the title and notes are empty, the priority stays and the assignee goes back.
    await submitForm(app, root, { title: "  Old low task ", priority: "Low", assigned_to: "Admin Office", notes: "  check cables \n" });
    await waitForBanner(app, root, saved);
    await waitForTitles(app, ["Old low task"]);
    assert.deepEqual(await app.select("SELECT title, priority, assigned_to, status, notes, created_by FROM erp_tasks"), [
      { title: "Old low task", priority: "Low", assigned_to: "Admin Office", status: "Pending", notes: "check cables", created_by: "System Director" },
    ]);
    await app.driver.wait(async () => (await formValues(app, root, ["assigned_to"])).assigned_to === "Prof. Dalvek", 5000, "the assignee back on the first fallback");
    assert.deepEqual(await formValues(app, root, ["title", "priority", "notes"]), { title: "", priority: "Low", notes: "" });

    // Another priority word sorts with Low; High comes first whatever its age.
    await app.sql("INSERT INTO erp_tasks (title, priority, assigned_to, notes, created_by) VALUES ('Odd word', 'Urgent', 'X', '', 'Someone')");
    await submitForm(app, root, { title: "First high", priority: "High" });
    await waitForTitles(app, ["First high", "Odd word", "Old low task"]);
    await submitForm(app, root, { title: "A medium", priority: "Medium" });
    await waitForTitles(app, ["First high", "A medium", "Odd word", "Old low task"]);
    await submitForm(app, root, { title: "Newest low", priority: "Low" });
    await waitForTitles(app, ["First high", "A medium", "Newest low", "Odd word", "Old low task"]);
    await submitForm(app, root, { title: "Second high", priority: "High" });
    await waitForTitles(app, ["Second high", "First high", "A medium", "Newest low", "Odd word", "Old low task"]);

    const rows = await tableRows(app, table);
    assert.deepEqual(rows[0], ["Second high Generated by: System Director", "High", "Prof. Dalvek", "Pending", ""]);
    assert.deepEqual(rows[5], ["Old low task check cables Generated by: System Director", "Low", "Admin Office", "Pending", ""]);

    // A blank title saves and says nothing.
    await waitForBannerToClear(app, root);
    await submitForm(app, root, { title: "    " });
    await pageSettled(app);
    assert.equal(await bannerText(app, root), "");
    assert.equal(await count(app, "SELECT COUNT(*) FROM erp_tasks"), 6);

    // A status chosen in a row is written at once; the filter only hides rows.
    const [{ id: mediumId }] = await app.select("SELECT id FROM erp_tasks WHERE title = 'A medium'");
    const mediumRow = `${table} tr[data-task-id="${mediumId}"]`;
    await setValue(app, await app.driver.findElement(By.css(`${mediumRow} select`)), "Completed");
    await app.driver.wait(until.elementLocated(By.css(`${mediumRow}[data-task-status="Completed"]`)), 10000);
    assert.equal(await count(app, "SELECT COUNT(*) FROM erp_tasks WHERE id = $1 AND status = 'Completed'", [mediumId]), 1);
    await filterBy(app, "Completed");
    await waitForTitles(app, ["A medium"]);
    await filterBy(app, "In Progress");
    await waitForRows(app, table, (list) => isEmptyLine(list, noMatch), "no task in progress");
    await filterBy(app, "Pending");
    await waitForTitles(app, ["Second high", "First high", "Newest low", "Odd word", "Old low task"]);
    await filterBy(app, "All");
    await waitForTitles(app, ["Second high", "First high", "A medium", "Newest low", "Odd word", "Old low task"]);

    await checkViewFits(app, "tasks");

    // Every choice of the form shows its longest entry ("🟡 Medium Baseline") whole and no
    // text of the view ends in an ellipsis, at both sizes and in a page area so narrow that
    // the form's two columns are narrower than that entry.
    await atBothWindowSizes(app, async (size) => {
      assert.deepEqual(await choicesCut(app, `${root} form`), [], `${size.width} x ${size.height}`);
      assert.deepEqual(await textsCut(app, root), [], `${size.width} x ${size.height}`);
    });
    await app.driver.executeScript(`document.querySelector("${root}").style.width = "400px";`);
    let cut;
    await app.driver
      .wait(async () => (cut = await choicesCut(app, `${root} form`)).length === 0, 3000)
      .catch(() => assert.fail(`choices cut in a narrow form: ${JSON.stringify(cut)}`));
    assert.equal(await app.driver.executeScript(`return document.querySelector("${root} form select[name=priority]").getBoundingClientRect().width > 300;`), true, "the priority takes the row");
    await app.driver.executeScript(`document.querySelector("${root}").style.width = "";`);

    // A pending high task shows on the dashboard's urgent card.
    await openView(app, "Dashboard");
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css(".urgent-task"))).length === 2,
      10000,
      "the two urgent tasks on the dashboard",
    );
    const urgent = await app.driver.executeScript("return [...document.querySelectorAll('.urgent-task')].map((card) => card.innerText.replace(/\\s+/g, ' ').trim());");
    assert.deepEqual(urgent, ["First high Assigned to: Prof. Dalvek", "Second high Assigned to: Prof. Dalvek"]);

    // Cancel keeps the task; OK deletes it, and the dashboard no longer lists it.
    await openTasks(app);
    await waitForTitles(app, ["Second high", "First high", "A medium", "Newest low", "Odd word", "Old low task"]);
    const [{ id: highId }] = await app.select("SELECT id FROM erp_tasks WHERE title = 'First high'");
    const highRow = `${table} tr[data-task-id="${highId}"]`;
    assert.equal(await deleteRowAnswering(app, highRow, "Delete Task", "Cancel"), "Permanently archive and delete this task voucher entry?");
    await pageSettled(app);
    assert.equal(await count(app, "SELECT COUNT(*) FROM erp_tasks WHERE id = $1", [highId]), 1);
    await deleteRowAnswering(app, highRow, "Delete Task", "Ok");
    await waitForTitles(app, ["Second high", "A medium", "Newest low", "Odd word", "Old low task"]);
    assert.equal(await count(app, "SELECT COUNT(*) FROM erp_tasks WHERE id = $1", [highId]), 0);
    await openView(app, "Dashboard");
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".urgent-task"))).length === 1, 10000, "one urgent task left");
  } finally {
    await app.quit();
  }
});

test("with a staff register its names are offered: none leaves the assignee empty, the first is preselected and a later choice stands", async () => {
  const app = await launchApp();
  try {
    await app.sql(createStaff);
    await signIn(app);
    await openTasks(app);
    await waitForRows(app, table, (rows) => isEmptyLine(rows, noMatch), "the empty board");
    assert.deepEqual(await optionsOf(app, assigneeCss), []);
    await submitForm(app, root, { title: "Nobody to do it" });
    await waitForBanner(app, root, saved);
    assert.deepEqual(await app.select("SELECT assigned_to FROM erp_tasks"), [{ assigned_to: "" }]);

    for (const name of ["Zara Iqbal", "Anil Verma", "Meena Joshi"]) {
      await app.sql("INSERT INTO staff (name, role, contact_number, salary, joining_date) VALUES ($1, 'Teacher', '', 0, '2025-01-01')", [name]);
    }
    await openView(app, "Dashboard");
    await openTasks(app);
    await app.driver.wait(async () => (await optionsOf(app, assigneeCss)).length === 3, 10000, "the staff names");
    assert.deepEqual((await optionsOf(app, assigneeCss)).map(([value]) => value), ["Anil Verma", "Meena Joshi", "Zara Iqbal"]);
    assert.equal((await formValues(app, root, ["assigned_to"])).assigned_to, "Anil Verma");

    await submitForm(app, root, { title: "For Zara", assigned_to: "Zara Iqbal" });
    await waitForTitles(app, ["For Zara", "Nobody to do it"]);
    assert.deepEqual(await app.select("SELECT assigned_to FROM erp_tasks WHERE title = 'For Zara'"), [{ assigned_to: "Zara Iqbal" }]);
    await pageSettled(app);
    assert.equal((await formValues(app, root, ["assigned_to"])).assigned_to, "Zara Iqbal");
  } finally {
    await app.quit();
  }
});

test("a receptionist's task carries the account's staff name; a teacher sees the task desk but no staff or enquiry entry", async () => {
  const app = await launchApp();
  try {
    await app.sql(createUsers);
    // Stored as plain text: sign-in still accepts such a row with exactly that text.
    await app.sql("INSERT INTO erp_users (username, password, staff_name, role) VALUES ('desk', 'desk-pass', 'Kiran Desk', 'Receptionist')");
    await app.sql("INSERT INTO erp_users (username, password, staff_name, role) VALUES ('tutor', 'tutor-pass', 'Tara Tutor', 'Teacher')");

    await signIn(app, "desk", "desk-pass");
    assert.ok((await menuViewKeys(app)).includes("Inquiries"), "the receptionist has the enquiries");
    await openTasks(app);
    // Every load without a staff register chooses the first fallback again: choose after it.
    await app.driver.wait(async () => (await optionsOf(app, assigneeCss)).length === 2, 10000, "the fallback names");
    await submitForm(app, root, { title: "Call the printer", assigned_to: "Admin Office" });
    await waitForBanner(app, root, saved);
    await waitForRows(app, table, (rows) => rows.length === 1 && rows[0][0] === "Call the printer Generated by: Kiran Desk", "the receptionist's task");
    assert.deepEqual(await app.select("SELECT created_by, assigned_to FROM erp_tasks"), [{ created_by: "Kiran Desk", assigned_to: "Admin Office" }]);
    await logOut(app);

    await signIn(app, "tutor", "tutor-pass");
    const keys = await menuViewKeys(app);
    assert.ok(keys.includes("Task Desk"));
    assert.ok(!keys.includes("Staff Management"), "no staff entry for a teacher");
    assert.ok(!keys.includes("Inquiries"), "no enquiry entry for a teacher");
    assert.equal((await app.driver.findElements(By.css(".staff-register, .inquiry-board"))).length, 0);
    await openTasks(app);
    await waitForRows(app, table, (rows) => rows.length === 1 && rows[0][0] === "Call the printer Generated by: Kiran Desk", "the task seen by the teacher");
  } finally {
    await app.quit();
  }
});

test("two clicks on save in the same moment store one task, and a task table of the wrong shape shows the failure", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openTasks(app);
    await waitForRows(app, table, (rows) => isEmptyLine(rows, noMatch), "the empty board");
    await fillForm(app, root, { title: "Only once" });
    await clickSaveTwice(app, root);
    await waitForBanner(app, root, saved);
    await waitForTitles(app, ["Only once"]);
    await pageSettled(app);
    assert.equal(await count(app, "SELECT COUNT(*) FROM erp_tasks"), 1);

    // The same name with other columns: the list cannot be read and a save is refused.
    await openView(app, "Dashboard");
    await app.sql("DROP TABLE erp_tasks");
    await app.sql("CREATE TABLE erp_tasks (id INTEGER PRIMARY KEY, title TEXT)");
    await openTasks(app);
    await submitForm(app, root, { title: "Cannot be stored", notes: "kept" });
    await waitForBanner(app, root, "❌ Failed to secure task item template.");
    assert.deepEqual(await formValues(app, root, ["title", "notes"]), { title: "Cannot be stored", notes: "kept" });
    assert.equal(await count(app, "SELECT COUNT(*) FROM erp_tasks"), 0);
  } finally {
    await app.quit();
  }
});

// Where the submit button stands in the window, and whether a banner shows above the form.
async function submitPlace(app) {
  return app.driver.executeScript(
    `const box = document.querySelector(arguments[0] + " form button[type=submit]").getBoundingClientRect();
     return { x: Math.round(box.x), y: Math.round(box.y), banner: !!document.querySelector(arguments[0] + " .status-banner") };`,
    root,
  );
}

test("a banner's timed departure leaves the submit button's position unchanged, and the next message takes its room", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openTasks(app);
    await waitForRows(app, table, (rows) => isEmptyLine(rows, noMatch), "the empty board");
    const before = await submitPlace(app);
    assert.equal(before.banner, false);

    // The arrival moves the form down; nothing moves when the timer takes the message away.
    await submitForm(app, root, { title: "Pointer stays on the button" });
    await waitForBanner(app, root, saved);
    await waitForTitles(app, ["Pointer stays on the button"]);
    const withBanner = await submitPlace(app);
    assert.equal(withBanner.banner, true);
    assert.ok(withBanner.y > before.y, `the banner's arrival moved the button from ${before.y} to ${withBanner.y}`);
    await app.driver.wait(async () => !(await submitPlace(app)).banner, 6000, "the success banner to leave by its timer");
    assert.deepEqual(await submitPlace(app), { ...withBanner, banner: false });
    await pageSettled(app);
    assert.deepEqual(await submitPlace(app), { ...withBanner, banner: false }, "the button moved after the banner had gone");

    // The next save's message takes the room the last one left, at the same place.
    await submitForm(app, root, { title: "Second in the same spot" });
    await waitForBanner(app, root, saved);
    assert.deepEqual(await submitPlace(app), withBanner);
  } finally {
    await app.quit();
  }
});
