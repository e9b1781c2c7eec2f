// The course catalogue in the real program: setting up, refusing and deleting courses, and the
// repair of a `courses` table of the wrong shape that never touches a healthy one.

import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { bannerText as sharedBannerText, openView, pageSettled, setValue, signIn, sleep, waitForBanner as waitForSharedBanner, waitForBannerToClear, xpathText } from "./session.mjs";

// ---- driving the page ----------------------------------------------------------------------

async function openCourses(app) {
  await openView(app, "Course Management");
  await app.driver.wait(until.elementLocated(By.css(".course-roster")), 10000);
}

async function leaveAndReopenCourses(app) {
  await openView(app, "Dashboard");
  await pageSettled(app);
  await openCourses(app);
}

async function fillCourse(app, { title, category, duration, fees }) {
  const { driver } = app;
  const form = await driver.findElement(By.css(".course-catalog form"));
  const titleField = await form.findElement(By.name("title"));
  await titleField.clear();
  await titleField.sendKeys(title);
  if (category) await setValue(app, await form.findElement(By.name("category")), category);
  if (duration) await setValue(app, await form.findElement(By.name("duration")), duration);
  const feesField = await form.findElement(By.name("fees"));
  await feesField.clear();
  await feesField.sendKeys(String(fees));
  await form.findElement(By.css("button[type=submit]")).click();
}

const bannerText = (app) => sharedBannerText(app, ".course-catalog");

async function waitForBanner(app, expected) {
  await waitForSharedBanner(app, ".course-catalog", expected, { partial: true });
}

async function rosterRows(app) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll(".course-roster tbody tr")].map((row) =>
       [...row.querySelectorAll("td")].slice(0, 3).map((cell) => cell.innerText.replace(/\\s+/g, " ").trim()));`,
  );
}

async function waitForRoster(app, predicate, what) {
  let last;
  await app.driver.wait(
    async () => {
      last = await rosterRows(app);
      return predicate(last);
    },
    10000,
    what,
  ).catch((error) => {
    throw new Error(`${error.message}; roster was ${JSON.stringify(last)}`);
  });
  return last;
}

// ---- the scripted native dialogs -----------------------------------------------------------

async function waitForDialogCount(app, count) {
  return (await app.dialogs.waitForRequests(count))[count - 1];
}

// ---- the database outside the program ------------------------------------------------------

function sqliteFile(path, script) {
  mkdirSync(dirname(path), { recursive: true });
  return execFileSync("sqlite3", [path], { input: script, encoding: "utf8" });
}

function tableNames(path) {
  return sqliteFile(path, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;")
    .split("\n")
    .filter(Boolean);
}

// ---- the tests -----------------------------------------------------------------------------

test("courses are set up, listed in byte order, refused as duplicates and deleted after the question", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openCourses(app);
    await waitForRoster(app, (rows) => rows.length === 1 && rows[0][0] === "No active course blueprints found in the system.", "empty roster");

    const form = await app.driver.findElement(By.css(".course-catalog form"));
    assert.equal(await form.findElement(By.name("category")).getAttribute("value"), "Short-term Certificate");
    assert.equal(await form.findElement(By.name("duration")).getAttribute("value"), "3 Months");
    assert.equal(await form.findElement(By.css("button[type=submit]")).getText(), "Publish Blueprint");

    await fillCourse(app, { title: "  Tally Prime  ", category: "PGDCA", duration: "6 Months", fees: 123456 });
    await waitForBanner(app, "✅ Course blueprint successfully secured!");
    await waitForRoster(app, (rows) => rows.length === 1 && rows[0][0].startsWith("Tally Prime"), "the new course");
    assert.equal(await form.findElement(By.name("title")).getAttribute("value"), "", "the form is reset");
    assert.equal(await form.findElement(By.name("category")).getAttribute("value"), "Short-term Certificate");

    await fillCourse(app, { title: "advanced excel", fees: 0 });
    await waitForBanner(app, "✅ Course blueprint successfully secured!");
    await fillCourse(app, { title: "Zebra Design", duration: "1 Year", fees: -200 });
    await waitForBanner(app, "✅ Course blueprint successfully secured!");
    const rows = await waitForRoster(app, (list) => list.length === 3, "three courses");
    assert.deepEqual(rows, [
      ["Tally Prime 6 Months", "PGDCA", "₹1,23,456"],
      ["Zebra Design 1 Year", "Short-term Certificate", "₹-200"],
      ["advanced excel 3 Months", "Short-term Certificate", "₹0"],
    ]);
    const stored = await app.select("SELECT title, category, duration, fees FROM courses ORDER BY id");
    assert.deepEqual(stored[0], { title: "Tally Prime", category: "PGDCA", duration: "6 Months", fees: 123456 });

    // The same title again is refused, and the form keeps what was typed; other letter case is
    // a different course.
    await fillCourse(app, { title: "Tally Prime", fees: 900 });
    await waitForBanner(app, "⛔ A course with this title already exists in the system.");
    assert.equal(await form.findElement(By.name("title")).getAttribute("value"), "Tally Prime");
    await fillCourse(app, { title: "TALLY PRIME", fees: 900 });
    await waitForBanner(app, "✅ Course blueprint successfully secured!");
    await waitForRoster(app, (list) => list.length === 4, "four courses");

    // A fee with paise is refused by the form's own check: the fee is whole rupees.
    await waitForBannerToClear(app, ".course-catalog");
    await fillCourse(app, { title: "Half Rupee", fees: "1500.5" });
    await pageSettled(app);
    assert.equal(await bannerText(app), "");
    assert.match(await form.findElement(By.name("fees")).getAttribute("validationMessage"), /1500 and 1501/);
    assert.equal((await app.select("SELECT count(*) AS n FROM courses WHERE title = 'Half Rupee'"))[0].n, 0);

    await checkViewFits(app, "courses");

    // A title of blanks only writes nothing and says nothing.
    await fillCourse(app, { title: "    ", fees: 100 });
    await pageSettled(app);
    assert.equal(await bannerText(app), "");
    assert.equal((await app.select("SELECT count(*) AS n FROM courses"))[0].n, 4);

    // Delete: Cancel keeps the course, OK deletes it.
    const deleteButton = async (title) =>
      app.driver.findElement(By.xpath(`//table[contains(@class,'course-roster')]//tr[.//strong[.=${xpathText(title)}]]//button[@title='Delete Course']`));
    const before = app.dialogs.requests().length;
    await (await deleteButton("Zebra Design")).click();
    const question = await waitForDialogCount(app, before + 1);
    assert.equal(question.message, "Are you sure you want to permanently delete this course blueprint?");
    app.dialogs.queue("Cancel");
    await pageSettled(app);
    assert.equal((await app.select("SELECT count(*) AS n FROM courses WHERE title = 'Zebra Design'"))[0].n, 1);
    assert.equal((await rosterRows(app)).length, 4);

    await (await deleteButton("Zebra Design")).click();
    await waitForDialogCount(app, before + 2);
    app.dialogs.queue("Ok");
    await waitForRoster(app, (list) => list.length === 3 && !list.some((row) => row[0].startsWith("Zebra")), "Zebra Design deleted");
    assert.equal((await app.select("SELECT count(*) AS n FROM courses WHERE title = 'Zebra Design'"))[0].n, 0);

    // Opening the view again on a good table never archives it.
    await leaveAndReopenCourses(app);
    await waitForRoster(app, (list) => list.length === 3, "the roster after reopening");
    const archives = await app.select("SELECT name FROM sqlite_master WHERE name LIKE 'old_courses_archive_%'");
    assert.deepEqual(archives, []);
  } finally {
    await app.quit();
  }
});

// A success banner that leaves by its timer keeps its room while the pointer rests on the form,
// and gives it up only a moment after the pointer has left: the click the pointer left for lands
// on its target, and the list under the banner does not move between that click's press and its
// release.
test("the room a timed-out banner leaves goes only after the click the pointer left the form for", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openCourses(app);
    await fillCourse(app, { title: "Tally Prime", fees: 900 });
    await waitForBanner(app, "✅ Course blueprint successfully secured!");
    await waitForBannerToClear(app, ".course-catalog");
    const roomShown = () => app.driver.executeScript(`return document.querySelector(".course-catalog [data-banner-room]") !== null`);
    assert.equal(await roomShown(), true, "the room is kept while the pointer rests on the form");

    const before = app.dialogs.requests().length;
    await app.driver.findElement(By.css(".course-roster button[title='Delete Course']")).click();
    const question = await waitForDialogCount(app, before + 1);
    assert.equal(question.message, "Are you sure you want to permanently delete this course blueprint?");
    assert.equal(await roomShown(), true, "the room is still there at the click's question");
    app.dialogs.queue("Cancel");
    await pageSettled(app);
    await app.driver.wait(async () => !(await roomShown()), 5000, "the room to go once the pointer has left");
    assert.equal((await rosterRows(app)).length, 1);
  } finally {
    await app.quit();
  }
});

test("a courses table lacking a column is moved aside once, its rows kept in the archive", async () => {
  const app = await launchApp({
    prepare: (paths) =>
      sqliteFile(
        paths.database,
        `PRAGMA journal_mode = WAL;
         CREATE TABLE courses (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT UNIQUE NOT NULL, duration TEXT, fees REAL);
         INSERT INTO courses (title, duration, fees) VALUES ('Old Basics', '1 Month', 1500), ('Old Tally', '3 Months', 4200);`,
      ),
  });
  try {
    await signIn(app);
    await openCourses(app);
    // The empty roster shows before the first load has answered too, so the repair itself is
    // waited for: the archive appears, then the load that made it lists the new empty table.
    const listArchives = () => app.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'old_courses_archive_%'");
    let archives = [];
    await app.driver.wait(async () => (archives = await listArchives()).length > 0, 10000, "the broken table to be archived");
    assert.equal(archives.length, 1);
    await waitForRoster(app, (rows) => rows.length === 1 && rows[0][0] === "No active course blueprints found in the system.", "an empty roster");

    assert.match(archives[0].name, /^old_courses_archive_\d{13}$/);
    const kept = await app.select(`SELECT title, duration, fees FROM ${archives[0].name} ORDER BY id`);
    assert.deepEqual(kept, [
      { title: "Old Basics", duration: "1 Month", fees: 1500 },
      { title: "Old Tally", duration: "3 Months", fees: 4200 },
    ]);
    const columns = await app.select("SELECT name, type, \"notnull\" AS required FROM pragma_table_info('courses')");
    assert.deepEqual(columns, [
      { name: "id", type: "INTEGER", required: 0 },
      { name: "title", type: "TEXT", required: 1 },
      { name: "category", type: "TEXT", required: 1 },
      { name: "duration", type: "TEXT", required: 1 },
      { name: "fees", type: "REAL", required: 1 },
    ]);

    // The repaired table works, and a second visit moves nothing more.
    await fillCourse(app, { title: "Fresh Course", fees: 2500 });
    await waitForBanner(app, "✅ Course blueprint successfully secured!");
    await leaveAndReopenCourses(app);
    await waitForRoster(app, (rows) => rows.length === 1 && rows[0][0].startsWith("Fresh Course"), "the new course after reopening");
    const after = await app.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'old_courses_archive_%'");
    assert.deepEqual(after, archives);
  } finally {
    await app.quit();
  }
});

test("a good courses table is never moved, also while another connection holds the write lock", async () => {
  // A rollback-journal file: there a writer's exclusive lock keeps readers out, so the view's
  // look at the table fails for a reason that has nothing to do with its shape.
  const app = await launchApp({
    prepare: (paths) =>
      sqliteFile(
        paths.database,
        `PRAGMA journal_mode = DELETE;
         CREATE TABLE courses (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT UNIQUE NOT NULL, category TEXT NOT NULL, duration TEXT NOT NULL, fees REAL NOT NULL);
         INSERT INTO courses (title, category, duration, fees) VALUES ('Kept Course', 'PGDCA', '1 Year', 9000), ('Another Kept', 'B.C.A.', '3 Years', 12000);`,
      ),
  });
  let holder;
  try {
    await signIn(app);
    await openCourses(app);
    await waitForRoster(app, (rows) => rows.length === 2, "the two seeded courses");
    await openView(app, "Dashboard");

    // Another process takes the write lock and holds it a little longer than the program's
    // busy timeout, then lets go: a catalogue that moved the table on any failed look would
    // succeed in moving it the moment the lock is gone.
    holder = spawn("sqlite3", [app.paths.database], { stdio: ["pipe", "pipe", "pipe"] });
    let output = "";
    holder.stdout.on("data", (chunk) => (output += chunk));
    holder.stdin.write("BEGIN EXCLUSIVE;\nUPDATE courses SET fees = fees WHERE id = 1;\n.print locked\n");
    for (let waited = 0; !output.includes("locked"); waited += 50) {
      if (waited > 5000) throw new Error("the lock was not taken");
      await sleep(50);
    }
    const lockedAt = Date.now();
    await openCourses(app);
    await app.driver.wait(async () => (await bannerText(app)).startsWith("❌ Database Init Error: "), 15000, "the load error");
    assert.match(await bannerText(app), /locked/);
    // A fixed time on purpose: the lock must outlast the program's 5 s busy timeout.
    await sleep(Math.max(0, 6500 - (Date.now() - lockedAt)));
    holder.stdin.end("ROLLBACK;\n.quit\n");
    await new Promise((done) => holder.on("exit", done));
    holder = undefined;
    await pageSettled(app);

    assert.deepEqual(
      tableNames(app.paths.database).filter((name) => name.startsWith("old_courses_archive_")),
      [],
      "no archive was made",
    );
    await leaveAndReopenCourses(app);
    const rows = await waitForRoster(app, (list) => list.length === 2, "the seeded courses again");
    assert.deepEqual(
      rows.map((row) => row[0]),
      ["Another Kept 3 Years", "Kept Course 1 Year"],
    );
  } finally {
    if (holder) holder.kill();
    await app.quit();
  }
});
