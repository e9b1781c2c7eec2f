// The batch timetable in the real program: the teacher chosen from the staff register or typed,
// the master timetable by start time, and deletion only after the question.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { pageSettled } from "./session.mjs";
import { checkViewFits } from "./layout.mjs";
import { openView, setValue, signIn, waitForBanner as waitForSharedBanner, xpathText } from "./session.mjs";

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const CREATE_STAFF = `CREATE TABLE IF NOT EXISTS staff (
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, role TEXT NOT NULL, contact_number TEXT,
  salary REAL NOT NULL DEFAULT 0, joining_date TEXT NOT NULL)`;

async function seed(app, { staff }) {
  for (const title of ["Python Basics", "Tally Prime"]) {
    await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ($1, 'PGDCA', '3 Months', 5000)", [title]);
  }
  await app.sql(CREATE_STAFF);
  for (const [name, role] of staff) {
    await app.sql("INSERT INTO staff (name, role, salary, joining_date) VALUES ($1, $2, 20000, '2024-01-01')", [name, role]);
  }
}

async function openTimetable(app) {
  await openView(app, "Batch Timetable", "Academics");
  await app.driver.wait(until.elementLocated(By.css(".batch-timetable-list")), 10000);
}

async function form(app) {
  return app.driver.findElement(By.css(".batch-timetable form"));
}

async function fillBatch(app, batch) {
  const batchForm = await form(app);
  for (const [name, value] of Object.entries(batch)) {
    await setValue(app, await batchForm.findElement(By.name(name)), value);
  }
  await batchForm.findElement(By.css("button[type=submit]")).click();
}

async function waitForBanner(app, expected) {
  await waitForSharedBanner(app, ".batch-timetable", expected, { partial: true });
}

async function timetableRows(app) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll(".batch-timetable-list tbody tr")].map((row) =>
       [...row.querySelectorAll("td")].slice(0, 3).map((cell) => cell.innerText.replace(/\\s+/g, " ").trim()));`,
  );
}

async function waitForRows(app, predicate, what) {
  let last;
  await app.driver.wait(async () => predicate((last = await timetableRows(app))), 10000, what).catch((error) => {
    throw new Error(`${error.message}; rows were ${JSON.stringify(last)}`);
  });
  return last;
}

test("a batch gets a teacher from the staff register, is listed by start time and deleted only on OK", async () => {
  const app = await launchApp();
  try {
    await seed(app, { staff: [["Zara Iyer", "Receptionist"], ["Anil Rao", "Teacher"]] });
    await signIn(app);
    await openTimetable(app);
    await waitForRows(app, (rows) => rows.length === 1 && rows[0][0] === "No batches scheduled yet.", "empty timetable");

    // Only the member whose role qualifies is offered, after the empty entry. The field turns
    // from a text field into a select when the staff list arrives, which may be after the
    // timetable's rows: it is read in one script once it is a select.
    const teacherOptions = await app.driver.wait(
      async () =>
        app.driver.executeScript(`const field = document.querySelector(".batch-timetable form [name=teacher]");
          return field && field.tagName === "SELECT" ? [...field.options].map((option) => option.textContent) : null;`),
      10000,
      "the teacher field never became a select",
    );
    assert.deepEqual(teacherOptions, ["-- Assign Faculty --", "Anil Rao"]);
    const startValues = await app.driver.executeScript(
      "const f = arguments[0]; return [f.start_time.value, f.end_time.value, f.days.value, f.course.value]",
      await form(app),
    );
    assert.deepEqual(startValues, ["10:00", "11:00", "Mon-Wed-Fri", ""]);

    // Added later but starting earlier, it is listed first; the name keeps its blanks.
    await fillBatch(app, { batch_name: "Tally Evening", course: "Tally Prime", teacher: "Anil Rao", room: "Lab 1" });
    await waitForBanner(app, "Batch scheduled successfully!");
    await fillBatch(app, {
      batch_name: "  Python Morning A ",
      course: "Python Basics",
      teacher: "Anil Rao",
      room: "Lab 2",
      start_time: "09:00",
      end_time: "10:30",
      days: "Weekends Only",
    });
    await waitForBanner(app, "Batch scheduled successfully!");
    // An end before the start is stored as given.
    await fillBatch(app, { batch_name: "Late Lab", course: "Python Basics", teacher: "Anil Rao", room: "Lab 3", start_time: "13:45", end_time: "12:00" });
    await waitForBanner(app, "Batch scheduled successfully!");
    const rows = await waitForRows(app, (list) => list.length === 3, "three batches");
    assert.deepEqual(rows, [
      ["Python Morning A Python Basics", "9:00 AM - 10:30 AM Weekends Only • Lab 2", "Anil Rao"],
      ["Tally Evening Tally Prime", "10:00 AM - 11:00 AM Mon-Wed-Fri • Lab 1", "Anil Rao"],
      ["Late Lab Python Basics", "1:45 PM - 12:00 PM Mon-Wed-Fri • Lab 3", "Anil Rao"],
    ]);
    const stored = await app.select("SELECT batch_name, teacher, start_time, end_time FROM batches WHERE room = 'Lab 2'");
    assert.deepEqual(stored, [{ batch_name: "  Python Morning A ", teacher: "Anil Rao", start_time: "09:00", end_time: "10:30" }]);
    assert.equal(await (await form(app)).findElement(By.name("batch_name")).getAttribute("value"), "", "the form is reset");

    // A form still on the empty course entry is stopped by the browser's own check.
    await fillBatch(app, { batch_name: "No Course", teacher: "Anil Rao", room: "Lab 9" });
    await pageSettled(app);
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM batches"))[0].n, 3);

    await checkViewFits(app, "batches");

    // A time range breaks only between its two times, whatever the list's width: each time
    // ("10:30 AM") stays on one line, also in a page area so narrow that the range must break.
    const timesOnLines = () =>
      app.driver.executeScript(`
        return [...document.querySelectorAll(".batch-timetable .batch-hours")].map((hours) => {
          const nodes = [];
          const walker = document.createTreeWalker(hours, NodeFilter.SHOW_TEXT);
          let text = "";
          while (walker.nextNode()) {
            nodes.push({ node: walker.currentNode, start: text.length });
            text += walker.currentNode.data;
          }
          const at = (offset) => {
            const found = nodes.findLast((entry) => entry.start <= offset);
            return [found.node, offset - found.start];
          };
          const lines = (from, to) => {
            const range = document.createRange();
            range.setStart(...at(from));
            range.setEnd(...at(to));
            return new Set([...range.getClientRects()].filter((rect) => rect.width > 0).map((rect) => Math.round(rect.top))).size;
          };
          const times = [...text.matchAll(/\\d{1,2}:\\d{2} [AP]M/g)].map((match) => lines(match.index, match.index + match[0].length));
          return { text, times, lines: lines(0, text.length) };
        });`);
    for (const width of ["", "330px"]) {
      await app.driver.executeScript(`document.querySelector(".batch-timetable").style.width = arguments[0];`, width);
      await app.driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
      const ranges = await timesOnLines();
      assert.equal(ranges.length, 3);
      for (const range of ranges) assert.deepEqual(range.times, [1, 1], `${width || "full width"}: ${JSON.stringify(range)}`);
      if (width !== "") assert.ok(ranges.some((range) => range.lines > 1), `the narrow list breaks a range: ${JSON.stringify(ranges)}`);
    }
    await app.driver.executeScript(`document.querySelector(".batch-timetable").style.width = "";`);

    // Clicked in the page itself: the layout may still be settling after the resizes.
    const clickDelete = async () =>
      app.driver.executeScript(
        "arguments[0].click()",
        await app.driver.findElement(By.xpath(`//tr[.//strong[.=${xpathText("Tally Evening")}]]//button[@title='Remove Batch']`)),
      );
    const before = app.dialogs.requests().length;
    await clickDelete();
    const [question] = (await app.dialogs.waitForRequests(before + 1)).slice(before);
    assert.equal(question.message, '⚠️ Are you sure you want to delete the schedule for "Tally Evening"?');
    app.dialogs.queue("Cancel");
    await pageSettled(app);
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM batches"))[0].n, 3);

    await clickDelete();
    await app.dialogs.waitForRequests(before + 2);
    app.dialogs.queue("Ok");
    await waitForRows(app, (list) => list.length === 2 && !list.some((row) => row[0].startsWith("Tally")), "Tally Evening deleted");
    assert.equal((await app.select("SELECT COUNT(*) AS n FROM batches WHERE batch_name = 'Tally Evening'"))[0].n, 0);
  } finally {
    await app.quit();
  }
});

test("with no qualifying staff member the teacher is typed", async () => {
  const app = await launchApp();
  try {
    await seed(app, { staff: [["Zara Iyer", "Receptionist"]] });
    await signIn(app);
    await openTimetable(app);
    const teacher = await app.driver.wait(until.elementLocated(By.css(".batch-timetable form input[name=teacher]")), 10000);
    assert.equal(await teacher.getAttribute("placeholder"), "Enter Teacher Name");
    await fillBatch(app, { batch_name: "Guest Class", course: "Tally Prime", teacher: "Visiting Lecturer ", room: "Hall" });
    await waitForBanner(app, "Batch scheduled successfully!");
    await waitForRows(app, (rows) => rows.length === 1 && rows[0][2] === "Visiting Lecturer", "the typed teacher listed");
    assert.deepEqual(await app.select("SELECT teacher FROM batches"), [{ teacher: "Visiting Lecturer " }]);
  } finally {
    await app.quit();
  }
});
