// Every view in the program's default window (800 x 600) and a large one (1280 x 800), with
// rows of the length an office's really are (names of 20 to 30 letters in several scripts,
// courses of 30 to 40, remarks of a sentence): nothing sideways outside its own box, the header
// title whole, every row's controls in reach without scrolling sideways, no word of a cell
// broken between letters and no text cut with an ellipsis (layout.mjs). The pictures are kept
// under artifacts/ for a person to look at.

import assert from "node:assert/strict";
import { test, before, after } from "node:test";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits, resizeWindow, sweepTableWidths, wholeRowsInView } from "./layout.mjs";
import { addPayment, addStudent } from "./fees-support.mjs";
import { atBothWindowSizes, openView, setValue, signIn, sleep, windowSizes } from "./session.mjs";

let app;

const longName = "Venkatanarasimharajuvaripeta Subrahmanya Lakshminarayana Chowdary";
const longCourse = "Advanced Diploma in Computer Applications and Office Automation";

// Names and courses of the length the office's lists hold, in the scripts its staff write.
const names = [
  "Venkatesh Subramaniam Iyer",
  "Priyanka Chattopadhyay Sen",
  "Mohammed Abdul Rahman Qureshi",
  "ராஜேஸ்வரி கிருஷ்ணமூர்த்தி",
  "অনন্যা বন্দ্যোপাধ্যায় দাস",
  "अनुराधा श्रीवास्तव मिश्रा",
];
const courses = ["Diploma in Computer Applications", "Tally Prime with GST and Accounting", "Certificate in Web Design & Development"];
const remark = "Paid the electricity bill of the second floor computer lab for July";

before(async () => {
  app = await launchApp();
  await app.sql("SELECT 1");
  await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ($1, 'PGDCA', '1 Year', 1234567), ('Tally Prime', 'Short-term Certificate', '3 Months', 4500)", [longCourse]);
  const owing = await addStudent(app, { name: longName, course: longCourse, fee: 1234567, phone: "+91 98765 43210" });
  await addPayment(app, owing, 1500.5);
  const paid = await addStudent(app, { name: "Asha Verma", course: "Tally Prime", fee: 4500 });
  await addPayment(app, paid, 4500, "UPI");
  for (let n = 0; n < 6; n++) await addStudent(app, { name: `Student Number ${n}`, course: "Tally Prime", fee: 4500 + n });
  for (const course of courses) {
    await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ($1, 'Diploma', '6 Months', 18500)", [course]);
  }
  for (const [index, name] of names.entries()) {
    const student = await addStudent(app, { name, course: courses[index % courses.length], fee: 18500 + index * 1000 });
    if (index % 2 === 0) await addPayment(app, student, 7250.5, "Bank Transfer");
  }
  await app.sql("INSERT INTO expenses (amount, category, date, remarks) VALUES (12450, 'Electricity & Utilities', '2026-02-03', $1), (185000, 'Rent & Maintenance', '2026-02-01', 'Rent for the main building and the second lab')", [remark]);
  await app.sql(
    "INSERT INTO batches (batch_name, course, teacher, room, start_time, end_time, days) VALUES ('Morning Accounts Batch A', $1, 'Priyanka Chattopadhyay Sen', 'Lab 2 (First Floor)', '09:00', '10:30', 'Mon - Wed - Fri'), ('Evening Web Design Batch', $2, 'Venkatesh Subramaniam Iyer', 'Lab 1', '17:30', '19:00', 'Tue - Thu - Sat')",
    [courses[1], courses[2]],
  );
});

// Rows for the lists of the views that create their own tables: the view is opened once so
// that its table exists, then the rows are written and the view opened afresh.
const seeds = {
  "Staff Management": [
    "staff",
    "INSERT INTO staff (name, role, contact_number, salary, joining_date) VALUES ($1, 'Teacher', '+91 98765 43210', 45250.5, '2024-07-15'), ($2, 'Admin Support', '9123456780', 1234567, '2023-11-02'), ($3, 'Receptionist', NULL, 18000, '2025-01-20')",
    [names[0], names[1], names[3]],
  ],
  "Task Desk": [
    "erp_tasks",
    "INSERT INTO erp_tasks (title, priority, assigned_to, status, notes, created_by) VALUES ('Verify Lab 2 Network Switch and patch cables', 'High', $1, 'In Progress', 'Check the uplink port first; the vendor replaced the switch last month', 'System Director'), ('Upload DCA Marksheets for the January batch', 'Medium', $2, 'Pending', '', 'System Director'), ('Renew the antivirus licences of every lab workstation', 'Low', $3, 'Completed', 'Twenty licences, invoice in the office file', 'System Director')",
    [names[0], names[1], names[5]],
  ],
  Inquiries: [
    "erp_inquiries",
    "INSERT INTO erp_inquiries (candidate_name, phone_number, course_interested, lead_source, status, follow_up_date, notes) VALUES ($1, '+91 98765 43210', $4, 'Student Referral', 'Interested', '2026-03-14', 'Wants the evening batch after her office hours'), ($2, '9123456780', $5, 'Social Media', 'Not Interested', '2026-02-28', ''), ($3, '9000011111', $4, 'Walk-in', 'Joined', NULL, 'Paid the registration at the desk')",
    [names[1], names[2], names[4], courses[0], courses[2]],
  ],
  Placements: [
    "erp_placements",
    "INSERT INTO erp_placements (student_id, company_name, designation, package_ctc, placement_date, status) SELECT id, 'Tata Consultancy Services', 'Assistant System Engineer Trainee', 3.6, '2026-01-12', 'Interview Scheduled' FROM students WHERE full_name = $1 UNION ALL SELECT id, 'Hindustan Computers Limited', 'Junior Accounts Executive', 12.5, '2025-12-01', 'Alumni Network' FROM students WHERE full_name = $2",
    [names[0], names[3]],
  ],
  // A user name of 40 letters, one word that cannot wrap, beside the role badges.
  "System Users": [
    "erp_users",
    "INSERT INTO erp_users (username, password, staff_name, role) VALUES ($1, 'not-a-hash', 'Priyanka Chattopadhyay Sen', 'Accountant'), ('reception.desk', 'not-a-hash', 'Venkatesh Subramaniam Iyer', 'Receptionist')",
    ["venkatanarasimha.subrahmanya.lakshminara"],
  ],
  Inventory: [
    "erp_inventory",
    "INSERT INTO erp_inventory (item_name, category, quantity, min_threshold) VALUES ('Logitech Wireless Keyboard and Mouse Combo', 'Hardware', 3, 5), ('Tally Prime Practice Workbook (Hindi)', 'Books & Study Material', 42, 10), ('A4 Paper Rims (500 sheets)', 'Office Stationery', 0, 5)",
    [],
  ],
};

// Opens the view (creating its table), writes its rows the first time, and opens it afresh to
// show them.
const seeded = new Set();
async function openSeeded(viewKey) {
  await openView(app, viewKey);
  const seed = seeds[viewKey];
  if (!seed || seeded.has(viewKey)) return;
  seeded.add(viewKey);
  const [table, statement, values] = seed;
  // The view creates its table as it mounts.
  await app.driver.wait(
    async () => (await app.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name = $1", [table])).length === 1,
    10000,
    `${viewKey} creates ${table}`,
  );
  await app.sql(statement, values);
  await openView(app, "Student Directory");
  await openView(app, viewKey);
}

after(async () => {
  if (app) await app.quit();
});

test("the sign-in screen at both sizes", async () => {
  const { driver } = app;
  await driver.wait(until.elementLocated(By.id("login-username")), 15000);
  const original = await driver.manage().window().getRect();
  try {
    for (const size of windowSizes) {
      await driver.manage().window().setRect(size);
      await driver.wait(async () => Math.abs((await driver.executeScript("return window.innerWidth")) - size.width) <= 20, 5000, `the window at ${size.width} x ${size.height}`);
      await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
      await app.screenshot(`layout-sign-in-${size.width}x${size.height}`);
    }
  } finally {
    await driver.manage().window().setRect({ width: original.width, height: original.height });
  }
  await signIn(app);
});

for (const [viewKey, artifact, ready, expectCells = true] of [
  ["Dashboard", "layout-dashboard", ".stat-card", false],
  ["Student Admission", "layout-admission", ".admission__form", false],
  ["Student Directory", "layout-directory", "tr[data-student-id]"],
  ["Fees Management", "layout-fee-desk", ".fees-transaction", false],
  ["Fee Defaulters", "layout-dues-board", ".dues-row"],
  ["Course Management", "layout-courses", "tr[data-course-id]"],
  ["Staff Management", "layout-staff", "tr[data-staff-id]"],
  ["Task Desk", "layout-tasks", "tr[data-task-id]"],
  ["Inquiries", "layout-inquiries", "tr[data-inquiry-id]"],
  ["Placements", "layout-placements", "tr[data-placement-id]"],
  ["Inventory", "layout-inventory", "tr[data-item-name]"],
  ["Expenses", "layout-expenses", "tr[data-expense-id]"],
  ["Batch Scheduling", "layout-batches", "tr[data-batch-id]"],
  ["Financial Reports", "layout-profit-loss", ".report-months tbody tr"],
  ["System Users", "layout-user-accounts", "tr[data-account-id]"],
]) {
  test(`${viewKey} fits at both sizes`, async () => {
    await openSeeded(viewKey);
    await app.driver.wait(until.elementLocated(By.css(ready)), 10000, `${viewKey} drawn`);
    await checkViewFits(app, artifact, { expectCells });
  });
}

test("the attendance register of a course fits at both sizes", async () => {
  await openView(app, "Attendance");
  const course = By.css("select[name=attendance-course]");
  await app.driver.wait(async () => (await app.driver.findElements(By.css("select[name=attendance-course] option"))).length > 1, 10000, "the course choices");
  await setValue(app, await app.driver.findElement(course), courses[0]);
  await app.driver.wait(until.elementLocated(By.css(".attendance-table tbody tr[data-student-id]")), 10000, "the sheet");
  await checkViewFits(app, "layout-attendance", { expectCells: true });
});

test("an exam's score ledger fits at both sizes", async () => {
  await openView(app, "Exam & Marks");
  await app.driver.wait(
    async () => (await app.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'erp_exam_marks'")).length === 1,
    10000,
    "the exam tables",
  );
  const [, exam] = await app.sql("INSERT INTO erp_exams (exam_name, course_title, max_marks, exam_date) VALUES ('Computer Fundamentals Theory Paper', $1, 100, '2026-02-10')", [courses[0]]);
  await app.sql(
    "INSERT INTO erp_exam_marks (exam_id, student_id, marks_obtained, grade, status) SELECT $1, id, 38.5, 'F', 'Fail / Re-test' FROM students WHERE course = $2",
    [exam, courses[0]],
  );
  await openView(app, "Student Directory");
  await openView(app, "Exam & Marks");
  await app.driver.wait(async () => (await app.driver.findElements(By.css("select[name=exam_id] option"))).length > 1, 10000, "the papers");
  await setValue(app, "select[name=exam_id]", String(exam));
  await app.driver.wait(until.elementLocated(By.css(".score-ledger tr[data-score-id]")), 10000, "the ledger");
  await checkViewFits(app, "layout-exams", { expectCells: true });
});

// The register's two panels: below each other where the page area cannot give the list the
// width it needs beside the form, side by side otherwise, the list then twice the form's width.
test("a register's list stands below its form in the default window and beside it in the large one", async () => {
  await openView(app, "Staff Management");
  await app.driver.wait(until.elementLocated(By.css("tr[data-staff-id]")), 10000, "the staff list");
  const original = await app.driver.manage().window().getRect();
  const columns = () =>
    app.driver.executeScript(`
      const box = (part) => document.querySelector('[data-register="' + part + '"]').getBoundingClientRect();
      const form = box("form");
      const list = box("list");
      return { form: { left: form.left, top: form.top, bottom: form.bottom, width: form.width }, list: { left: list.left, top: list.top, width: list.width } };`);
  try {
    await resizeWindow(app, windowSizes[0]);
    const narrow = await columns();
    assert.ok(narrow.list.top >= narrow.form.bottom, `the list below the form at 800: ${JSON.stringify(narrow)}`);
    assert.ok(Math.abs(narrow.list.width - narrow.form.width) < 1, `both the page area's width at 800: ${JSON.stringify(narrow)}`);
    await resizeWindow(app, windowSizes[1]);
    const wide = await columns();
    assert.ok(Math.abs(wide.list.top - wide.form.top) < 1 && wide.list.left > wide.form.left, `side by side at 1280: ${JSON.stringify(wide)}`);
    assert.ok(Math.abs(wide.list.width / wide.form.width - 2) < 0.02, `the list twice the form's width at 1280: ${JSON.stringify(wide)}`);
    assert.ok(wide.list.width >= 600, `the list the width it needs at 1280: ${JSON.stringify(wide)}`);
  } finally {
    await resizeWindow(app, original);
  }
});

// A list too wide for its box with its columns side by side stands its secondary columns under
// the identity cell, one above the other in the columns' order, their headers likewise, and
// scrolls no more; where the box is wide enough they stand side by side again.
test("the dues board and the directory stand their secondary columns under the student where the box is narrow", async () => {
  const original = await app.driver.manage().window().getRect();
  const measure = (rowCss) =>
    app.driver.executeScript(
      `const row = document.querySelector(arguments[0]);
       const table = row.closest("table");
       const box = table.parentElement;
       const place = (cell) => { const r = cell.getBoundingClientRect(); return { text: cell.textContent.trim(), left: r.left, right: r.right, top: r.top, bottom: r.bottom }; };
       return { scrolls: box.scrollWidth > box.clientWidth + 1, heads: [...table.tHead.rows[0].cells].map(place), cells: [...row.cells].map(place) };`,
      rowCss,
    );
  // Cells first..last one above the other, in one column; the next cell to their right.
  const assertStacked = (cells, first, last, at) => {
    for (let index = first + 1; index <= last; index++) {
      assert.ok(cells[index].top >= cells[index - 1].bottom - 0.5, `${cells[index].text} under ${cells[index - 1].text} ${at}`);
      assert.ok(Math.abs(cells[index].left - cells[first].left) < 1 && Math.abs(cells[index].right - cells[first].right) < 1, `${cells[index].text} in the column of ${cells[first].text} ${at}`);
    }
    assert.ok(cells[last + 1].left >= cells[first].right - 0.5, `${cells[last + 1].text} beside the stacked cells ${at}`);
  };
  const assertSideBySide = (cells, at) => {
    for (let index = 1; index < cells.length; index++) {
      assert.ok(cells[index].left >= cells[index - 1].right - 0.5 && cells[index].top < cells[index - 1].bottom, `${cells[index].text} beside ${cells[index - 1].text} ${at}`);
    }
  };
  try {
    for (const [viewKey, rowCss, last] of [
      ["Fee Defaulters", ".dues-row", 4],
      ["Student Directory", "tr[data-student-id]", 3],
    ]) {
      await openView(app, viewKey);
      await app.driver.wait(until.elementLocated(By.css(rowCss)), 10000, `${viewKey} drawn`);
      await resizeWindow(app, windowSizes[0]);
      const narrow = await measure(rowCss);
      const at = `in ${viewKey} at 800: ${JSON.stringify(narrow)}`;
      assert.equal(narrow.scrolls, false, `no sideways scrolling ${at}`);
      assertStacked(narrow.heads, 0, last, at);
      assertStacked(narrow.cells, 0, last, at);
      // The longest name fits too once its row is drawn: the list is scrolled to where it stands,
      // at the top of the dues board (the most owed) and at the end of the directory (the oldest).
      await app.driver.executeScript(
        `const area = document.querySelector(".dashboard-view"); area.scrollTop = arguments[0] ? area.scrollHeight : 0;`,
        viewKey === "Student Directory",
      );
      let end;
      await app.driver
        .wait(async () => {
          end = await app.driver.executeScript(
            `const name = [...document.querySelectorAll(arguments[0])].find((row) => row.textContent.includes(arguments[1]));
             const box = document.querySelector(arguments[0]).closest("table").parentElement;
             return { drawn: Boolean(name), scrolls: box.scrollWidth > box.clientWidth + 1 };`,
            rowCss,
            longName,
          );
          return end.drawn && !end.scrolls;
        }, 5000)
        .catch(() => {});
      assert.deepEqual(end, { drawn: true, scrolls: false }, `the row of ${longName} drawn and no sideways scrolling in ${viewKey} at 800`);
      if (viewKey === "Fee Defaulters") {
        await resizeWindow(app, windowSizes[1]);
        const wide = await measure(rowCss);
        const wideAt = `in ${viewKey} at 1280: ${JSON.stringify(wide)}`;
        assert.equal(wide.scrolls, false, `no sideways scrolling ${wideAt}`);
        assertSideBySide(wide.heads, wideAt);
        assertSideBySide(wide.cells, wideAt);
      }
    }
  } finally {
    await resizeWindow(app, original);
  }
});

// The stacking of a list's secondary columns follows its box's width alone: widening the window
// from 800 to 1600 px, a list that stands its columns side by side at one width never stacks them
// again at a wider one, and no control of the list leaves its box at any width.
test("the lists stack their columns at one width and keep every control in their box from 800 to 1600 px", async () => {
  const original = await app.driver.manage().window().getRect();
  try {
    for (const [viewKey, rowCss] of [
      ["Student Directory", "tr[data-student-id]"],
      ["Fee Defaulters", ".dues-row"],
      ["Staff Management", "tr[data-staff-id]"],
      ["Task Desk", "tr[data-task-id]"],
      ["Inquiries", "tr[data-inquiry-id]"],
      ["Placements", "tr[data-placement-id]"],
      ["System Users", "tr[data-account-id]"],
    ]) {
      await openSeeded(viewKey);
      await app.driver.wait(until.elementLocated(By.css(rowCss)), 10000, `${viewKey} drawn`);
      const stands = await sweepTableWidths(app, rowCss);
      const at = `in ${viewKey}: ${JSON.stringify(stands.map(({ width, stacked, boxWidth }) => [width, boxWidth, stacked]))}`;
      assert.ok(stands.every((stand) => stand.stacked !== undefined), `the row read at every width ${at}`);
      const firstSideBySide = stands.findIndex((stand) => !stand.stacked);
      if (firstSideBySide >= 0) {
        const restacked = stands.slice(firstSideBySide).filter((stand) => stand.stacked).map((stand) => stand.width);
        assert.deepEqual(restacked, [], `stacked again after standing side by side ${at}`);
      }
      assert.deepEqual(stands.filter((stand) => stand.outside.length > 0).map(({ width, outside }) => ({ width, outside })), [], `controls outside the list's box ${at}`);
    }
    // The dues board and the directory stack in the default window and stand side by side in a
    // wide one: the sweep saw both.
    for (const rowCss of ["tr[data-student-id]", ".dues-row"]) {
      await openView(app, rowCss === ".dues-row" ? "Fee Defaulters" : "Student Directory");
      await app.driver.wait(until.elementLocated(By.css(rowCss)), 10000);
      const [narrow] = await sweepTableWidths(app, rowCss, { from: 800, to: 800 });
      const [wide] = await sweepTableWidths(app, rowCss, { from: 1600, to: 1600 });
      assert.equal(narrow.stacked, true, `${rowCss} stacked at 800`);
      assert.equal(wide.stacked, false, `${rowCss} side by side at 1600`);
    }
  } finally {
    await resizeWindow(app, original);
  }
});

// A clerk reads the directory a screen at a time: with the office's names and courses, at least
// 12 students on a 1280 x 800 screen and 5 on an 800 x 600 one, each row whole.
test("the directory shows a screen of whole rows at both sizes", async () => {
  const original = await app.driver.manage().window().getRect();
  try {
    await openView(app, "Student Directory");
    await app.driver.wait(until.elementLocated(By.css("tr[data-student-id]")), 10000);
    for (const [size, least] of [
      [windowSizes[1], 12],
      [windowSizes[0], 5],
    ]) {
      await resizeWindow(app, size);
      const whole = await wholeRowsInView(app.driver, "tr[data-student-id]");
      await app.screenshot(`layout-directory-rows-${size.width}x${size.height}`);
      assert.ok(whole >= least, `${whole} whole rows at ${size.width} x ${size.height}, at least ${least}`);
    }
  } finally {
    await resizeWindow(app, original);
  }
});

// The attendance sheet grows the page, with no scrolling box of its own: scrolled to, it shows
// at least five students at 800 x 600.
test("the attendance sheet scrolls with the page in the default window", async () => {
  const original = await app.driver.manage().window().getRect();
  try {
    await openView(app, "Attendance");
    await app.driver.wait(async () => (await app.driver.findElements(By.css("select[name=attendance-course] option"))).length > 1, 10000, "the course choices");
    await setValue(app, "select[name=attendance-course]", "Tally Prime");
    await app.driver.wait(until.elementLocated(By.css(".attendance-table tbody tr[data-student-id]")), 10000, "the sheet");
    await resizeWindow(app, windowSizes[0]);
    const nested = await app.driver.executeScript(
      `const area = document.querySelector(".dashboard-view");
       const boxes = [];
       for (let parent = document.querySelector(".attendance-table").parentElement; parent && parent !== area; parent = parent.parentElement) {
         const overflow = getComputedStyle(parent).overflowY;
         if ((overflow === "auto" || overflow === "scroll") && parent.scrollHeight > parent.clientHeight + 1) boxes.push(parent.className);
       }
       return boxes;`,
    );
    assert.deepEqual(nested, [], "no box of its own scrolls the sheet up and down");
    const whole = await wholeRowsInView(app.driver, ".attendance-table tbody tr[data-student-id]");
    assert.ok(whole >= 5, `${whole} students wholly in view at 800 x 600`);
  } finally {
    await resizeWindow(app, original);
  }
});

// A user name of 40 letters cannot wrap: the role badges stay in view beside it, none under the
// Revoke column kept at the box's edge.
test("the role badges stay in view beside a 40-letter user name", async () => {
  const original = await app.driver.manage().window().getRect();
  try {
    await openSeeded("System Users");
    await app.driver.wait(until.elementLocated(By.css("tr[data-account-id]")), 10000);
    for (const size of windowSizes) {
      await resizeWindow(app, size);
      const hidden = await app.driver.executeScript(
        `const box = document.querySelector(".account-registry").closest("table").parentElement.getBoundingClientRect();
         const hidden = [];
         for (const row of document.querySelectorAll("tr[data-account-id]")) {
           const badge = [...row.cells].map((cell) => cell.querySelector("span[class*=badge]")).find(Boolean);
           const pinned = [...row.cells].filter((cell) => getComputedStyle(cell).position === "sticky").map((cell) => cell.getBoundingClientRect());
           const r = badge.getBoundingClientRect();
           const covered = pinned.some((cell) => Math.min(cell.right, r.right) - Math.max(cell.left, r.left) > 0.5);
           if (covered || r.left < box.left - 0.5 || r.right > box.right + 0.5) hidden.push(row.dataset.username);
         }
         return hidden;`,
      );
      assert.deepEqual(hidden, [], `badges out of view at ${size.width} x ${size.height}`);
    }
  } finally {
    await resizeWindow(app, original);
  }
});

// One scroll to the end of a long list of rows of many heights reaches its last row: the rows
// not yet drawn are counted at the height of those seen, and the list keeps a view at its end
// there while the rows drawn at the end take their own heights. (The last test of the file: it
// adds 600 students.)
test("the first scroll to the end of a long directory reaches its last row", async () => {
  const original = await app.driver.manage().window().getRect();
  try {
    await app.sql(
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)
       INSERT INTO students (full_name, contact_number, course, admission_date, total_fee, photo, sync_status)
       SELECT CASE i % 5 WHEN 0 THEN $1 WHEN 1 THEN $2 WHEN 2 THEN 'Asha ' || i ELSE $3 END, '90000' || i,
              CASE i % 3 WHEN 0 THEN $4 ELSE 'Tally Prime' END, '2025-01-10', 1000, '', 'synced' FROM n`,
      [longName, names[3], names[4], longCourse],
    );
    const oldest = (await app.select("SELECT MIN(id) AS id FROM students"))[0].id;
    for (const size of windowSizes) {
      await resizeWindow(app, size);
      await openView(app, "Fee Defaulters");
      await openView(app, "Student Directory");
      await app.driver.wait(async () => (await app.driver.executeScript("return document.querySelector('.directory__table')?.dataset.rowCount")) === "614", 10000);
      await app.driver.executeScript(`const area = document.querySelector(".dashboard-view"); area.scrollTop = area.scrollHeight;`);
      const probe = () =>
        app.driver.executeScript(
          `const area = document.querySelector(".dashboard-view");
           const view = area.getBoundingClientRect();
           const last = document.querySelector('tr[data-student-id="' + arguments[0] + '"]');
           const r = last?.getBoundingClientRect();
           return { drawn: Boolean(last), inView: Boolean(r) && r.top >= view.top - 0.5 && r.bottom <= view.bottom + 0.5,
                    atEnd: area.scrollTop + area.clientHeight >= area.scrollHeight - 1 };`,
          oldest,
        );
      let seen;
      await app.driver
        .wait(async () => {
          seen = await probe();
          return seen.drawn && seen.inView;
        }, 5000)
        .catch(() => {});
      const where = await app.driver.executeScript(
        `const area = document.querySelector(".dashboard-view");
         return { scrollTop: area.scrollTop, scrollHeight: area.scrollHeight, clientHeight: area.clientHeight,
                  drawn: [...document.querySelectorAll("tr[data-student-id]")].map((row) => row.dataset.studentId).join(" "),
                  spacers: [...document.querySelectorAll(".directory__spacer")].map((row) => row.style.height).join(" ") };`,
      );
      assert.deepEqual(seen, { drawn: true, inView: true, atEnd: true }, `the last row in view after one scroll at ${size.width} x ${size.height}: ${JSON.stringify(where)}`);
    }
  } finally {
    await resizeWindow(app, original);
  }
});

// The one-line controls of a form, grouped by the row of fields they stand in: a text box, a
// choice and a date beside each other are drawn as tall as each other, at one height.
test("the admission form's fields of one row share one height and one line", async () => {
  await openView(app, "Student Admission");
  await app.driver.wait(until.elementLocated(By.css(".admission__form")), 10000);
  await atBothWindowSizes(app, async (size) => {
    const rows = await app.driver.executeScript(`
      const rows = new Map();
      for (const control of document.querySelectorAll(".admission__form input:not([type=file]), .admission__form select")) {
        const box = control.getBoundingClientRect();
        const key = Math.round(box.bottom);
        if (!rows.has(key)) rows.set(key, []);
        rows.get(key).push(control.name + ":" + Math.round(box.top) + "+" + Math.round(box.height));
      }
      return [...rows.values()];`);
    const at = `at ${size.width} x ${size.height}`;
    assert.ok(rows.some((row) => row.length > 1), `${at}: no row holds two fields`);
    const heights = new Set(rows.flat().map((entry) => entry.split("+")[1]));
    assert.equal(heights.size, 1, `${at}: the fields differ in height: ${JSON.stringify(rows)}`);
  });
});
