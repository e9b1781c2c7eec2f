// Measures the whole office in the real web view as an institute that has used the program for
// five years would: N students (a fifth named in Devanagari, Tamil or Bengali, four in five with a
// photo), five payments and 150 attendance marks each, and a voucher for every fourth student, an
// enquiry for every seventh, a placement for every tenth and a task for every twentieth. For every
// view it times the menu click to the view drawn, then its main action and the keystrokes of its
// form or filter, and prints median and worst beside the targets and the floors: the view's own
// statements run by the sqlite3 shell on the same file, and a keystroke into a bare input.
// Prints figures; asserts nothing.
//
//   node bench/office_bench.mjs [students ...]     (default: 2000 20000)
//
// Needs the test executable (QVX_BUILD_DIR, default build/test). Every size gets a fresh data folder.

import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { launchApp } from "../tests/e2e/harness.mjs";
import { median, photoVariant, samplePhoto, signIn } from "./benchSupport.mjs";

const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
if (sizes.length === 0) sizes.push(2000, 20000);
const rounds = Number(process.env.BENCH_ROUNDS ?? 5);
// The pause after each keystroke, as between the keys of someone typing.
const pauseMs = Number(process.env.BENCH_PAUSE_MS ?? 250);
const targets = { open: 200, action: 100, keystroke: 33 };
const today = new Date().toISOString().slice(0, 10);
const thisYear = today.slice(0, 4);

// ---- the office on file ------------------------------------------------------------------------

const courses = ["Tally Prime", "Python Basics", "Web Design", "Advanced Excel", "DCA", "PGDCA Core", "Libre Office", "Graphic Design"];
const staffNames = ["Anita Desai", "Bharat Kumar", "Chitra Nair", "Deepak Rao", "Esha Gupta", "Farhan Ali", "Gita Menon", "Harish Iyer"];
// Names in four scripts: a fifth of the students are named in Devanagari, Tamil or Bengali.
const namesByScript = [
  [["Asha", "Ravi", "Zoya", "Dev", "Meera", "Kabir", "Nisha", "Arjun", "Tara", "Vikram", "Leela", "Omar"], ["Verma", "Kant", "Khan", "Patel", "Iyer", "Singh", "Das", "Rao", "Mehta", "Gill"]],
  [["अमित", "सुनीता", "राहुल", "प्रिया", "विकास", "अंजलि", "नरेन्द्र", "कृष्णा"], ["शर्मा", "वर्मा", "सिंह", "गुप्ता", "त्रिपाठी", "यादव"]],
  [["அருண்", "கவிதா", "செந்தில்", "மீனா", "கார்த்திக்", "லக்ஷ்மி"], ["குமார்", "ராஜன்", "சுப்பிரமணியன்", "வேலு"]],
  [["অমিত", "সুমিতা", "রাহুল", "দেবাশীষ", "প্রিয়াঙ্কা", "সৌরভ"], ["দাস", "বসু", "চক্রবর্তী", "সেন", "মুখোপাধ্যায়"]],
];
const expenseCategories = ["Salaries", "Rent & Maintenance", "Electricity & Utilities", "Internet & Software Subscriptions", "Marketing & Ads", "Stationery & Office Supplies", "Miscellaneous"];
const photoVariants = 64;

function sqlText(text) {
  return `'${String(text).replaceAll("'", "''")}'`;
}

function sqlList(values) {
  return `json_array(${values.map(sqlText).join(", ")})`;
}

// The whole office in one script of the sqlite3 shell: recursive counters make the rows inside
// the engine, so three million marks take seconds, not a statement each.
function officeScript(count, photo) {
  const n = (limit) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${limit})`;
  const lines = ["PRAGMA journal_mode = WAL;", "BEGIN;"];
  lines.push("CREATE TEMP TABLE given (script INTEGER, position INTEGER, name TEXT);", "CREATE TEMP TABLE family (script INTEGER, position INTEGER, name TEXT);");
  namesByScript.forEach(([given, families], script) => {
    given.forEach((name, position) => lines.push(`INSERT INTO given VALUES (${script}, ${position}, ${sqlText(name)});`));
    families.forEach((name, position) => lines.push(`INSERT INTO family VALUES (${script}, ${position}, ${sqlText(name)});`));
  });
  lines.push("CREATE TEMP TABLE photos (variant INTEGER PRIMARY KEY, photo TEXT);");
  for (let variant = 0; variant < photoVariants; variant++) lines.push(`INSERT INTO photos VALUES (${variant}, ${sqlText(photoVariant(photo, variant))});`);
  courses.forEach((title, index) => lines.push(`INSERT OR IGNORE INTO courses (title, category, duration, fees) VALUES (${sqlText(title)}, 'Diploma', '6 Months', ${9000 + index * 1000});`));
  staffNames.forEach((name, index) =>
    lines.push(`INSERT INTO staff (name, role, contact_number, salary, joining_date) VALUES (${sqlText(name)}, 'Faculty', '98${String(index).padStart(8, "0")}', ${25000 + index * 1500}, '2022-0${(index % 9) + 1}-10');`),
  );
  // Script 0 (Latin) for four students in five, then Devanagari, Tamil and Bengali in turn.
  const script = "(CASE WHEN i % 5 <> 0 THEN 0 ELSE 1 + (i / 5) % 3 END)";
  lines.push(
    `${n(count)}, named AS (SELECT i, ${script} AS script FROM n)
     INSERT INTO students (id, full_name, guardian_name, dob, gender, contact_number, whatsapp, address, education, prev_course,
       medium, category, bpl, disability, course, batch_time, admission_date, total_fee, sync_status, photo)
     SELECT i,
       (SELECT name FROM given g WHERE g.script = named.script AND g.position = i % (SELECT COUNT(*) FROM given h WHERE h.script = named.script))
         || ' ' || (SELECT name FROM family f WHERE f.script = named.script AND f.position = (i / 7) % (SELECT COUNT(*) FROM family e WHERE e.script = named.script))
         || ' ' || i,
       'Guardian ' || i, printf('%04d-%02d-%02d', 1995 + i % 12, 1 + i % 12, 1 + i % 28), CASE i % 2 WHEN 0 THEN 'Male' ELSE 'Female' END,
       printf('9%09d', i), printf('9%09d', i), 'House ' || i || ', Main Road', '12th', 'None', 'Hindi', 'General', 'No', 'No',
       ${sqlList(courses)} ->> (i % ${courses.length}), '10:00 AM - 11:00 AM',
       date('${today}', '-' || (i * 1826 / ${count}) || ' days'), 9000 + (i % 7) * 1000, 'synced',
       CASE WHEN i % 5 = 4 THEN NULL ELSE (SELECT photo FROM photos WHERE variant = i % ${photoVariants}) END
     FROM named;`,
  );
  // Five payments each, spread over the five years; a third of the students still owe.
  lines.push(
    `WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 4)
     INSERT INTO fees (student_id, amount, payment_mode, payment_date, sync_status)
     SELECT s.id, CASE WHEN s.id % 3 = 0 THEN 1000 ELSE s.total_fee / 5 END, json_array('Cash', 'UPI', 'Bank Transfer') ->> ((s.id + j) % 3),
       strftime('%Y-%m-%dT%H:%M:%fZ', julianday(s.admission_date) + j * 30 + 0.2 + (s.id % 17) / 48.0), 'pending'
     FROM students s, k ORDER BY s.id, j;`,
  );
  // 150 marks each, every other day back from today, one in ten an absence. The file is seeded as
  // one made before the register indexed its marks: the seed of 20,000 students takes about a
  // fifth of the time without the indexes, and the register's next open makes them (its first
  // open after the seed shows what that costs).
  lines.push("DROP INDEX IF EXISTS idx_attendance_course_status;", "DROP INDEX IF EXISTS idx_attendance_course_date;");
  lines.push(
    `WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < 149)
     INSERT INTO attendance (student_id, course, date, status)
     SELECT s.id, s.course, date('${today}', '-' || (k * 2) || ' days'), CASE WHEN (s.id * 7 + k) % 10 = 0 THEN 'A' ELSE 'P' END
     FROM students s, d ORDER BY s.id, k;`,
  );
  lines.push(
    `${n(Math.max(1, Math.floor(count / 4)))}
     INSERT INTO expenses (amount, category, date, remarks)
     SELECT 500 + (i * 37) % 9500, ${sqlList(expenseCategories)} ->> (i % ${expenseCategories.length}),
       date('${today}', '-' || (i * 1826 / ${Math.max(1, Math.floor(count / 4))}) || ' days'), 'Voucher ' || i || ' for the office'
     FROM n;`,
    `${n(Math.max(1, Math.floor(count / 7)))}
     INSERT INTO erp_inquiries (candidate_name, phone_number, course_interested, lead_source, status, follow_up_date, notes)
     SELECT 'Enquirer ' || i, printf('8%09d', i), ${sqlList(courses)} ->> (i % ${courses.length}),
       json_array('Walk-in', 'Phone Call', 'Social Media', 'Student Referral') ->> (i % 4),
       json_array('Open', 'Interested', 'Joined', 'Not Interested') ->> (i % 4), date('${today}', '+' || (i % 60 - 30) || ' days'), 'Asked about timings'
     FROM n;`,
    `${n(Math.max(1, Math.floor(count / 20)))}
     INSERT INTO erp_tasks (title, priority, assigned_to, status, notes, created_by)
     SELECT 'Task ' || i || ': call back the guardians', json_array('High', 'Medium', 'Low') ->> (i % 3), ${sqlList(staffNames)} ->> (i % ${staffNames.length}),
       json_array('Pending', 'In Progress', 'Completed') ->> (i % 3), 'Notes of task ' || i, 'Administrator'
     FROM n;`,
    `${n(Math.max(1, Math.floor(count / 10)))}
     INSERT INTO erp_placements (student_id, company_name, designation, package_ctc, placement_date, status)
     SELECT i * 10, json_array('Infosys', 'Zoho', 'TCS', 'Wipro', 'A local startup') ->> (i % 5), 'Junior Developer', 2.4 + (i % 30) / 10.0,
       date('${today}', '-' || (i % 1800) || ' days'), json_array('Selected', 'Interview Scheduled', 'Alumni Network') ->> (i % 3)
     FROM n;`,
  );
  lines.push("COMMIT;", "PRAGMA wal_checkpoint(TRUNCATE);");
  return lines.join("\n");
}

function seed(databasePath, count, photo) {
  const folder = mkdtempSync(join(tmpdir(), "qvx-office-bench-"));
  const script = join(folder, "office.sql");
  writeFileSync(script, officeScript(count, photo));
  execFileSync("sqlite3", ["-bail", databasePath, `.read ${script}`], { stdio: ["ignore", "ignore", "inherit"] });
  rmSync(folder, { recursive: true, force: true });
}

// ---- the floors: each view's statements in the sqlite3 shell --------------------------------

// The statements each view reads with when it is chosen (or its action runs), as the page sends
// them; values stand in their order. Run by the shell on the same file, they are the floor under
// the view's figure: what the engine alone needs.
const floorStatements = {
  Dashboard: [
    ["SELECT COUNT(*) as count FROM students"],
    ["SELECT COALESCE(SUM(amount), 0) as total FROM fees"],
    ["SELECT COALESCE(SUM(amount), 0) as total FROM expenses"],
    ["SELECT id, full_name, dob FROM students"],
    ["SELECT * FROM erp_tasks WHERE priority = 'High' AND status = 'Pending' ORDER BY id ASC LIMIT 3"],
  ],
  "Student Directory": [
    ["SELECT id, full_name, dob, contact_number, whatsapp, course, admission_date, total_fee, typeof(photo) <> 'null' AS has_photo FROM students ORDER BY id DESC"],
    ["SELECT student_id, amount FROM fees"],
  ],
  "Fees Management": [
    ["SELECT id, full_name, course, total_fee FROM students ORDER BY full_name ASC"],
    [
      `SELECT f.receipt_no, f.student_id, s.full_name, s.course, f.amount, f.payment_mode, f.payment_date, s.total_fee
       FROM fees f INNER JOIN students s ON f.student_id = s.id ORDER BY f.receipt_no DESC LIMIT 500`,
    ],
  ],
  "Fee Defaulters": [
    [
      `SELECT s.id, s.full_name, s.course, s.contact_number, s.total_fee, COALESCE(SUM(f.amount), 0) as total_paid
       FROM students s LEFT JOIN fees f ON s.id = f.student_id GROUP BY s.id
       HAVING ROUND(s.total_fee - total_paid, 2) > 0 ORDER BY ROUND(s.total_fee - total_paid, 2) DESC, s.id ASC`,
    ],
  ],
  "Financial Reports": [
    [`SELECT strftime('%m', payment_date) as month, SUM(amount) as total_inflow FROM fees WHERE payment_date >= $1 || '-01-01' AND payment_date < ($1 + 1) || '-01-01' GROUP BY month`, thisYear],
    [`SELECT strftime('%m', date) as month, SUM(amount) as total_outflow FROM expenses WHERE date >= $1 || '-01-01' AND date < ($1 + 1) || '-01-01' GROUP BY month`, thisYear],
    [`SELECT category, SUM(amount) as total_spent FROM expenses WHERE date >= $1 || '-01-01' AND date < ($1 + 1) || '-01-01' GROUP BY category ORDER BY total_spent DESC`, thisYear],
    [
      `SELECT s.course, SUM(f.amount) as total_collected FROM fees f INNER JOIN students s ON f.student_id = s.id
       WHERE f.payment_date >= $1 || '-01-01' AND f.payment_date < ($1 + 1) || '-01-01' GROUP BY s.course ORDER BY total_collected DESC`,
      thisYear,
    ],
  ],
  Expenses: [["SELECT * FROM expenses ORDER BY date DESC, id DESC"]],
  Attendance: [
    ["SELECT title FROM courses ORDER BY title ASC"],
    ["SELECT id, full_name, contact_number, whatsapp FROM students WHERE course = $1 ORDER BY full_name ASC", courses[0]],
    ["SELECT student_id, COUNT(*) as total_absences FROM attendance WHERE course = $1 AND status = 'A' GROUP BY student_id", courses[0]],
    ["SELECT student_id, status FROM attendance WHERE course = $1 AND date = $2", courses[0], today],
  ],
  Placements: [
    ["SELECT id, full_name, course FROM students ORDER BY full_name ASC"],
    ["SELECT p.*, s.full_name, s.course FROM erp_placements p JOIN students s ON p.student_id = s.id ORDER BY p.placement_date DESC"],
  ],
  Inquiries: [["SELECT * FROM erp_inquiries ORDER BY follow_up_date ASC, id DESC"]],
  "Task Desk": [
    ["SELECT * FROM erp_tasks ORDER BY case priority when 'High' then 1 when 'Medium' then 2 else 3 end, id DESC"],
    ["SELECT name FROM staff ORDER BY name ASC"],
  ],
  "Lab Monitor": [
    ["SELECT id, full_name, course FROM students ORDER BY full_name ASC"],
    ["SELECT * FROM erp_labs WHERE lab_name = $1 ORDER BY system_code ASC", "Lab 1"],
  ],
};

// The shell's own timer, per statement, summed over the view; the best of three runs.
function floorOf(databasePath, statements) {
  const runs = [];
  for (let run = 0; run < 3; run++) {
    const script = [".timer on", ".output /dev/null"];
    for (const [statement, ...values] of statements) {
      if (values.length > 0) {
        script.push(".parameter init", "DELETE FROM temp.sqlite_parameters;");
        script.push(`INSERT INTO temp.sqlite_parameters (key, value) VALUES ${values.map((value, index) => `('$${index + 1}', ${sqlText(value)})`).join(", ")};`);
      }
      script.push(`${statement.replace(/\s+/g, " ")};`);
    }
    const output = execFileSync("sqlite3", [databasePath], { input: script.join("\n") + "\n", encoding: "utf8" });
    // The parameter table's own statements are timed too; they cost nothing next to a read.
    runs.push([...output.matchAll(/Run Time: real ([\d.]+)/g)].reduce((sum, [, seconds]) => sum + Number(seconds) * 1000, 0));
  }
  return Math.min(...runs);
}

// ---- timing in the page ------------------------------------------------------------------------

function ms(value) {
  return value === undefined || value === null || Number.isNaN(value) ? "-" : `${value.toFixed(1)} ms`;
}

// Runs `act` in the page and answers the time until `ready` holds with nothing loading or saving
// (the page's own marks) and a frame has been painted after it. The first look is a frame after
// the act, when the view's mount effects have started their loads.
// When each timed step's page script had written the document, in the order the steps ran.
const writtenTimes = [];

async function timeInPage(driver, act, ready, timeoutMs = 120000) {
  // The page's content policy refuses a string made into code, so the act and the condition are
  // written into the script itself.
  const answer = await driver.executeAsyncScript(
    `const [timeoutMs, done] = arguments;
     const act = () => { ${act} };
     const isReady = () => (${ready});
     const busy = () => document.querySelector('[data-loading="true"], [data-saving="true"]') !== null;
     const start = performance.now();
     // The page's last change of the document before it is ready: the rows read, React's commit
     // and whatever the page's script measures and writes after it are done there; what follows
     // is the layout and paint left to the web view.
     let written = start;
     const writes = new MutationObserver(() => { written = performance.now(); });
     writes.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
     try { act(); } catch (error) { writes.disconnect(); done({ error: String(error) }); return; }
     const check = () => {
       let ok = false;
       try { ok = !busy() && isReady(); } catch (error) { ok = false; }
       if (ok) {
         // React's pending commit first, then the frame that paints it.
         setTimeout(() => requestAnimationFrame(() => setTimeout(() => {
           writes.disconnect();
           done({ ms: performance.now() - start, written: written - start });
         }, 0)), 0);
       } else if (performance.now() - start > timeoutMs) done({ error: "timed out: " + ${JSON.stringify(ready)} });
       else requestAnimationFrame(check);
     };
     requestAnimationFrame(check);`,
    timeoutMs,
  );
  if (answer.error) throw new Error(answer.error);
  writtenTimes.push(answer.written);
  return answer.ms;
}

const viewShown = (viewKey) => `document.querySelector('.dashboard-view[data-view-key="${viewKey}"]') !== null`;

function openViewScript(viewKey) {
  return `document.querySelector('.sidebar [data-view-key="${viewKey}"]').click();`;
}

async function openView(driver, viewKey, ready = "true") {
  return timeInPage(driver, openViewScript(viewKey), `${viewShown(viewKey)} && (${ready})`);
}

// Times from a key's keydown to the first frame painted after the page handled the typed text.
async function installKeystrokeProbe(driver, css) {
  await driver.executeScript(
    `const input = document.querySelector(arguments[0]);
     window.__keystrokes = [];
     let started = null;
     input.addEventListener("keydown", () => { started = performance.now(); }, true);
     input.addEventListener("input", () => {
       const from = started;
       started = null;
       if (from === null) return;
       requestAnimationFrame(() => setTimeout(() => window.__keystrokes.push(performance.now() - from), 0));
     });`,
    css,
  );
}

async function timeKeystrokes(driver, css, keys) {
  await installKeystrokeProbe(driver, css);
  const input = await driver.findElement(By.css(css));
  const times = [];
  for (const key of keys) {
    await input.sendKeys(key);
    await driver.wait(async () => (await driver.executeScript("return window.__keystrokes.length")) > times.length, 20000, `the keystroke in ${css}`);
    times.push(await driver.executeScript("return window.__keystrokes[window.__keystrokes.length - 1]"));
    await driver.sleep(pauseMs);
  }
  return times;
}

async function bareInputFloor(driver) {
  await driver.executeScript(`
    const bare = document.createElement("input");
    bare.id = "bench-bare-input";
    bare.style.cssText = "position: fixed; right: 8px; bottom: 8px; width: 120px; z-index: 99";
    document.body.appendChild(bare);`);
  const times = await timeKeystrokes(driver, "#bench-bare-input", ["a", "b", "c", "a", "b", "c"]);
  await driver.executeScript("document.getElementById('bench-bare-input').remove()");
  return times;
}

function setSelect(css, valueExpression) {
  return `const select = document.querySelector(${JSON.stringify(css)});
    select.value = ${valueExpression};
    select.dispatchEvent(new Event("change", { bubbles: true }));`;
}

// What a choice of every student costs this web view by the order it is built in, React aside:
// the control a required choice filled in the page is set against.
async function choiceOrders(driver, count) {
  return driver.executeScript(
    `const count = arguments[0];
     const fill = (select) => {
       for (let i = 0; i < count; i++) {
         const option = document.createElement("option");
         option.value = String(i);
         option.textContent = "Student " + i + " [Tally Prime]";
         select.appendChild(option);
       }
     };
     const time = (build) => {
       const start = performance.now();
       const select = build();
       void document.body.offsetHeight;
       const ms = performance.now() - start;
       select.remove();
       return ms;
     };
     const inPage = (select) => (document.body.appendChild(select), select);
     return [
       ["required, then filled in the page", time(() => { const select = inPage(document.createElement("select")); select.required = true; fill(select); return select; })],
       ["required, filled apart, then put in the page", time(() => { const select = document.createElement("select"); select.required = true; fill(select); return inPage(select); })],
       ["filled apart, then required, then put in the page", time(() => { const select = document.createElement("select"); fill(select); select.required = true; return inPage(select); })],
       ["filled in the page, then required", time(() => { const select = inPage(document.createElement("select")); fill(select); select.required = true; return select; })],
       ["its widest entry measured (max-content), once filled", (() => {
         const select = inPage(document.createElement("select"));
         fill(select);
         void document.body.offsetHeight;
         const start = performance.now();
         select.style.width = "max-content";
         select.getBoundingClientRect();
         const ms = performance.now() - start;
         select.remove();
         return ms;
       })()],
     ];`,
    count,
  );
}

// ---- the office's views and their actions ------------------------------------------------------

// Every view of the menu, in its order, with what shows that it is drawn beyond its frame.
const views = [
  ["Dashboard", "true"],
  ["Student Admission", "true"],
  ["Student Directory", "document.querySelector('.directory__table tbody tr[data-student-id]') !== null"],
  ["Batch Scheduling", "true"],
  ["Syllabus Tracker", "true"],
  ["Attendance", "document.querySelectorAll('select[name=attendance-course] option').length > 1"],
  ["Placements", "true"],
  ["Exam & Marks", "true"],
  ["Course Management", "true"],
  ["Fees Management", "document.querySelector('.fees-transaction') !== null"],
  ["Fee Defaulters", "true"],
  ["Financial Reports", "true"],
  ["Expenses", "true"],
  ["Inquiries", "true"],
  ["Inventory", "true"],
  ["Lab Monitor", "document.querySelector('.lab-grid [data-system-code]') !== null"],
  ["Task Desk", "true"],
  ["Staff Management", "true"],
  ["System Users", "true"],
  ["Backup Settings", "true"],
];

// Each view's main action, timed `rounds` times; each answers its own figures.
const actions = [
  {
    view: "Fees Management",
    label: "choosing a student",
    async run(driver, round) {
      return timeInPage(driver, setSelect("#fee-student", `select.options[${1 + round * 7}].value`), "document.querySelector('.fees-balance') !== null");
    },
  },
  {
    view: "Expenses",
    label: "logging one voucher",
    async prepare(driver) {
      await driver.findElement(By.css(".expense-ledger input[name=amount]")).sendKeys("1234");
      await driver.findElement(By.css(".expense-ledger input[name=remarks]")).sendKeys("Bench voucher");
    },
    async run(driver) {
      const shownBefore = await driver.executeScript("return document.querySelector('.expense-month-total').textContent");
      const ms = await timeInPage(
        driver,
        "document.querySelector('.expense-ledger form button[type=submit]').click();",
        `document.querySelector('.expense-month-total').textContent !== ${JSON.stringify(shownBefore)}`,
      );
      await driver.findElement(By.css(".expense-ledger input[name=amount]")).sendKeys("1234");
      await driver.findElement(By.css(".expense-ledger input[name=remarks]")).sendKeys("Bench voucher");
      return ms;
    },
  },
  {
    view: "Financial Reports",
    label: "choosing another year",
    async run(driver, round) {
      const year = round % 2 === 0 ? String(Number(thisYear) - 1) : thisYear;
      return timeInPage(driver, setSelect("select[name=report-year]", JSON.stringify(year)), "true");
    },
  },
  {
    view: "Attendance",
    label: "a course's day",
    async run(driver, round) {
      const course = courses[round % courses.length];
      return timeInPage(driver, setSelect("select[name=attendance-course]", JSON.stringify(course)), "document.querySelector('.attendance-table tbody tr[data-student-id]') !== null");
    },
  },
  {
    view: "Inquiries",
    label: "a status change",
    async run(driver, round) {
      const next = round % 2 === 0 ? "Interested" : "Open";
      return timeInPage(driver, setSelect(".inquiry-board table tbody tr select", JSON.stringify(next)), "!document.querySelector('.inquiry-board table tbody tr select').disabled");
    },
  },
  {
    view: "Task Desk",
    label: "a status change",
    async run(driver, round) {
      const next = round % 2 === 0 ? "In Progress" : "Pending";
      return timeInPage(driver, setSelect(".task-desk table tbody tr select", JSON.stringify(next)), "!document.querySelector('.task-desk table tbody tr select').disabled");
    },
  },
  {
    view: "Lab Monitor",
    label: 'the seat editor, choosing "Occupied"',
    async run(driver, round) {
      await driver.executeScript(`document.querySelectorAll('.lab-grid [data-system-code]')[${round}].click();`);
      await driver.wait(until.elementLocated(By.css(".lab-seat-editor select[name=condition]")), 20000);
      const ms = await timeInPage(driver, setSelect(".lab-seat-editor select[name=condition]", '"Occupied"'), "document.querySelector('.lab-seat-editor select[name=student]') !== null");
      await driver.executeScript("[...document.querySelectorAll('.lab-seat-editor button')].find((button) => button.textContent.trim() === 'Dismiss').click();");
      await driver.wait(async () => (await driver.findElements(By.css(".lab-seat-editor"))).length === 0, 20000);
      return ms;
    },
  },
];

// Keystrokes in each form and filter.
const typing = [
  ["Student Directory", "the search", ".directory__toolbar input[name=search]", ["a", "s", "\uE003", "\uE003"]],
  ["Fees Management", "the amount, 500 transactions listed", "#fee-amount", ["1", "2", "5", "\uE003", "\uE003"]],
  ["Fee Defaulters", "the filter", "#dues-search", ["a", "m", "\uE003", "\uE003"]],
  ["Expenses", "the voucher's remarks, every voucher listed", ".expense-ledger input[name=remarks]", ["R", "e", "n", "t", "\uE003"]],
  ["Placements", "the company", ".placement-tracker input[name=company_name]", ["Z", "o", "h", "o", "\uE003"]],
  ["Inquiries", "the candidate's name", ".inquiry-board input[name=candidate_name]", ["A", "s", "h", "a", "\uE003"]],
  ["Task Desk", "the task's title", ".task-desk input[name=title]", ["C", "a", "l", "l", "\uE003"]],
];

async function measure(count) {
  const app = await launchApp();
  const { driver } = app;
  const figures = [];
  const record = (label, times, target, floor, written) => {
    figures.push({ label, median: median(times), worst: Math.max(...times), target, floor });
    const verdict = Math.max(...times) <= target ? "met" : "missed";
    const script = written === undefined ? "" : `; the document last changed at ${ms(median(written))}`;
    console.log(
      `  ${label}: median ${ms(median(times))}, worst ${ms(Math.max(...times))} (target ${target} ms: ${verdict}${floor === undefined ? "" : `; floor ${ms(floor)}`}${script})`,
    );
  };
  try {
    await driver.manage().window().setRect({ width: 1280, height: 800 });
    // A view of the office before its lists were windowed took many seconds to draw.
    await driver.manage().setTimeouts({ script: 180000 });
    await signIn(driver);
    // Every section of the menu open, so every entry is in the page.
    await driver.executeScript("for (const header of document.querySelectorAll('.nav-section[data-open=false] .nav-section-header')) header.click();");
    // Every view once on the empty file, so each page has made its own tables.
    for (const [viewKey] of views) await openView(driver, viewKey);
    const photo = await samplePhoto(driver);
    const seedStart = Date.now();
    seed(app.paths.database, count, photo);
    const sizeMb = statSync(app.paths.database).size / 1e6;
    console.log(
      `\n${count} students (${Math.floor(count / 5) * 4} with photos), ${count * 5} payments, ${count * 150} attendance marks, ${Math.floor(count / 4)} vouchers, ` +
        `${Math.floor(count / 7)} enquiries, ${Math.floor(count / 20)} tasks, ${Math.floor(count / 10)} placements: a ${sizeMb.toFixed(0)} MB file, seeded in ${((Date.now() - seedStart) / 1000).toFixed(1)} s`,
    );

    const orders = await choiceOrders(driver, count);
    console.log(`  a choice of ${count} entries built in this web view, React aside (ms): ${orders.map(([order, time]) => `${order} ${time.toFixed(0)}`).join("; ")}`);

    // The first open after the seed reads what was written behind the page's back; a register
    // made before its indexes gets them here.
    const firstOpens = [];
    for (const [viewKey, ready] of views) firstOpens.push(`${viewKey} ${(await openView(driver, viewKey, ready)).toFixed(0)}`);
    console.log(`  first opens after the seed (ms): ${firstOpens.join(", ")}`);

    console.log("  choosing each view in the menu until it is drawn:");
    const opens = new Map(views.map(([viewKey]) => [viewKey, []]));
    const openWrites = new Map(views.map(([viewKey]) => [viewKey, []]));
    for (let round = 0; round < rounds; round++) {
      for (const [viewKey, ready] of views) {
        opens.get(viewKey).push(await openView(driver, viewKey, ready));
        openWrites.get(viewKey).push(writtenTimes.at(-1));
      }
    }
    for (const [viewKey] of views) {
      const statements = floorStatements[viewKey];
      record(`  ${viewKey}, open`, opens.get(viewKey), targets.open, statements ? floorOf(app.paths.database, statements) : undefined, openWrites.get(viewKey));
    }

    console.log("  each view's main action:");
    for (const action of actions) {
      const ready = views.find(([viewKey]) => viewKey === action.view)[1];
      await openView(driver, action.view, ready);
      if (action.prepare) await action.prepare(driver);
      const times = [];
      const written = [];
      for (let round = 0; round < rounds; round++) {
        times.push(await action.run(driver, round));
        written.push(writtenTimes.at(-1));
      }
      record(`  ${action.view}, ${action.label}`, times, targets.action, undefined, written);
    }

    console.log("  keystrokes in forms and filters:");
    const bare = await bareInputFloor(driver);
    record("  floor: a bare input over the page", bare, targets.keystroke);
    for (const [viewKey, label, css, keys] of typing) {
      const ready = views.find(([key]) => key === viewKey)[1];
      await openView(driver, viewKey, ready);
      record(`  ${viewKey}, a keystroke in ${label}`, await timeKeystrokes(driver, css, keys), targets.keystroke, median(bare));
    }
    const opened = figures.filter((figure) => figure.label.endsWith(", open"));
    console.log(`  views: ${opened.filter((figure) => figure.worst <= targets.open).length} of ${opened.length} drawn within ${targets.open} ms at worst; slowest ${ms(Math.max(...opened.map((figure) => figure.worst)))}`);
  } finally {
    await app.quit();
  }
  return figures;
}

const results = [];
for (const count of sizes) results.push({ count, figures: await measure(count) });
if (results.length > 1) {
  const [first, last] = [results[0], results[results.length - 1]];
  console.log(`\ngrowth of the medians from ${first.count} to ${last.count} students (${(last.count / first.count).toFixed(0)}x the office):`);
  for (const figure of last.figures) {
    const before = first.figures.find((other) => other.label === figure.label);
    if (before) console.log(`  ${figure.label.trim()}: ${ms(before.median)} -> ${ms(figure.median)} (${(figure.median / before.median).toFixed(1)}x)`);
  }
}
