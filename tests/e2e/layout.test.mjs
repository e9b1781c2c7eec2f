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
import { checkViewFits, resizeWindow } from "./layout.mjs";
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
  Inventory: [
    "erp_inventory",
    "INSERT INTO erp_inventory (item_name, category, quantity, min_threshold) VALUES ('Logitech Wireless Keyboard and Mouse Combo', 'Hardware', 3, 5), ('Tally Prime Practice Workbook (Hindi)', 'Books & Study Material', 42, 10), ('A4 Paper Rims (500 sheets)', 'Office Stationery', 0, 5)",
    [],
  ],
};

// Opens the view (creating its table), writes its rows, and opens it afresh to show them.
async function openSeeded(viewKey) {
  await openView(app, viewKey);
  const seed = seeds[viewKey];
  if (!seed) return;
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
      // The longest name, at the end of the list, fits too once its row is drawn.
      await app.driver.executeScript(`const area = document.querySelector(".dashboard-view"); area.scrollTop = area.scrollHeight;`);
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
