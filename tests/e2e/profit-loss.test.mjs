// The profit-and-loss report in the real program, against a database seeded with fees and
// vouchers across several years: the month rows, bars, losses and side panels of each year,
// a payment just after midnight in India counted in the UTC month before, quick year changes
// that end on that year's figures alone, and the roles that may open the finance views.

// India is five and a half hours ahead of UTC: a payment at 00:30 there on 1 January is
// stored on 31 December.
process.env.TZ = "Asia/Kolkata";

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { openView, signIn } from "./session.mjs";
import { eventually, sleep, texts } from "./fees-support.mjs";

const MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"];

async function seed(app) {
  const students = [
    ["Asha Verma", "DCA"],
    ["Bilal Khan", ""],
    ["Chitra Rao", "Tally Prime"],
  ];
  for (const [name, course] of students) {
    await app.sql(
      "INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ($1, '9000000000', $2, '2025-01-10', 20000)",
      [name, course],
    );
  }
  const payments = [
    [1, 5000, "2025-03-10T06:00:00.000Z"],
    [3, 7000, "2025-03-20T10:00:00.000Z"],
    // Made at 00:30 on 1 January 2026 in India.
    [2, 3000, "2025-12-31T19:00:00.000Z"],
    [1, 2500, "2026-01-15T08:00:00.000Z"],
    [2, 1500, "2026-06-01T04:00:00.000Z"],
    [3, 4000, "2024-07-01T09:00:00.000Z"],
  ];
  for (const [studentId, amount, date] of payments) {
    await app.sql("INSERT INTO fees (student_id, amount, payment_mode, payment_date, sync_status) VALUES ($1, $2, 'Cash', $3, 'pending')", [
      studentId,
      amount,
      date,
    ]);
  }
  const vouchers = [
    [2000, "Salaries", "2025-03-05"],
    [6000, "Rent & Maintenance", "2025-05-12"],
    [1000, "Salaries", "2025-12-31"],
    [800, "Electricity & Utilities", "2026-01-01"],
    [500, "Marketing & Printing", "2026-06-30"],
    [999, "Salaries", "2027-02-01"],
  ];
  for (const [amount, category, date] of vouchers) {
    await app.sql("INSERT INTO expenses (amount, category, date, remarks) VALUES ($1, $2, $3, '')", [amount, category, date]);
  }
}

// Each year's statement as drawn: per month [revenue, expenses, net profit, bars], the bars as
// [colour, width in whole % of the cell]; every month not listed shows "No active logs" and ₹0.
const GREEN = "green";
const RED = "red";
const expected = {
  2025: {
    months: {
      March: ["₹12,000", "₹2,000", "₹10,000", [[GREEN, 100], [RED, 17]]],
      May: ["₹0", "₹6,000", "-₹6,000", [[RED, 50]]],
      December: ["₹3,000", "₹1,000", "₹2,000", [[GREEN, 25], [RED, 8]]],
    },
    categories: ["Rent & Maintenance ₹6,000", "Salaries ₹3,000"],
    courses: ["Tally Prime ₹7,000", "DCA ₹5,000", "Unmapped Batch ₹3,000"],
  },
  2026: {
    months: {
      January: ["₹2,500", "₹800", "₹1,700", [[GREEN, 100], [RED, 32]]],
      June: ["₹1,500", "₹500", "₹1,000", [[GREEN, 60], [RED, 20]]],
    },
    categories: ["Electricity & Utilities ₹800", "Marketing & Printing ₹500"],
    courses: ["DCA ₹2,500", "Unmapped Batch ₹1,500"],
  },
  2027: {
    months: { February: ["₹0", "₹999", "-₹999", [[RED, 100]]] },
    categories: ["Salaries ₹999"],
    courses: ["No core collections found for this year window."],
  },
};

function expectedStatement(year) {
  return MONTHS.map((month) => {
    const row = expected[year].months[month];
    return row ? [month, ...row] : [month, "₹0", "₹0", "₹0", "No active logs"];
  });
}

// What the report shows, read in one step: the year chosen, each part's state, the statement's
// rows and both side panels' lines.
async function shownReport(app) {
  return app.driver.executeScript(`
    const root = document.querySelector(".profit-loss-report");
    const colour = (bar) => {
      const image = getComputedStyle(bar).backgroundImage;
      return image.includes("16, 185, 129") ? "green" : image.includes("239, 68, 68") ? "red" : image;
    };
    const rows = [...root.querySelectorAll(".report-months tbody tr[data-month]")].map((row) => {
      const cells = [...row.querySelectorAll("td")];
      const bars = [...cells[1].querySelectorAll("[style*='width']")].map((bar) => [
        colour(bar),
        Math.round((bar.getBoundingClientRect().width / cells[1].querySelector("div").getBoundingClientRect().width) * 100),
      ]);
      return [cells[0].innerText.trim(), cells[2].innerText.trim(), cells[3].innerText.trim(), cells[4].innerText.trim(),
        bars.length > 0 ? bars : cells[1].innerText.trim()];
    });
    const lines = (css) => [...root.querySelectorAll(css + " li")].map((line) => line.innerText.replace(/\\s+/g, " ").trim())
      .concat([...root.querySelectorAll(css + " p")].map((note) => note.innerText.trim()));
    return {
      year: root.dataset.reportYear,
      picked: root.querySelector("select[name=report-year]").value,
      states: [".report-statement", ".report-categories", ".report-courses"].map((css) => root.querySelector(css).dataset.state),
      rows,
      categories: lines(".report-categories"),
      courses: lines(".report-courses"),
    };
  `);
}

function reportOf(year) {
  return {
    year: String(year),
    picked: String(year),
    states: ["ready", "ready", "ready"],
    rows: expectedStatement(year),
    categories: expected[year].categories,
    courses: expected[year].courses,
  };
}

// Waits until the report shows exactly that year's figures; the bars grow over 0.3 s, so their
// widths are right only once they have settled.
async function waitForReport(app, year) {
  const want = reportOf(year);
  let last;
  try {
    await eventually(
      async () => {
        last = await shownReport(app);
        try {
          assert.deepEqual(last, want);
          return true;
        } catch {
          return false;
        }
      },
      8000,
      `the report of ${year}`,
    );
  } catch (error) {
    assert.deepEqual(last, want, error.message);
  }
}

// Chooses years one after another, each in its own task a few milliseconds apart, so that the
// loads overlap; right after each choice the page is read in the same task.
async function chooseYearsQuickly(app, years, gapMs) {
  return app.driver.executeAsyncScript(
    `const [years, gapMs, done] = arguments;
     const select = document.querySelector(".profit-loss-report select[name=report-year]");
     const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
     const seen = [];
     const next = (index) => {
       if (index === years.length) return done(seen);
       setter.call(select, years[index]);
       select.dispatchEvent(new Event("change", { bubbles: true }));
       const cells = (row) => [...row.querySelectorAll("td")].filter((cell, index) => index !== 1).map((cell) => cell.innerText.trim());
       const lines = (css) => [...document.querySelectorAll(css + " li")].map((line) => line.innerText.replace(/\\s+/g, " ").trim());
       seen.push({
         year: document.querySelector(".profit-loss-report").dataset.reportYear,
         rows: [...document.querySelectorAll(".report-months tr[data-month]")].map(cells),
         categories: lines(".report-categories"),
         courses: lines(".report-courses"),
       });
       setTimeout(() => next(index + 1), gapMs);
     };
     next(0);`,
    years,
    gapMs,
  );
}

test("the report shows each year's months, bars, losses and side panels, the payment after midnight in India in December before", async () => {
  const app = await launchApp();
  try {
    await app.sql("SELECT 1");
    await seed(app);
    await signIn(app);
    await openView(app, "Financial Reports");
    await app.driver.wait(until.elementLocated(By.css(".profit-loss-report")), 10000);

    const localYear = String(new Date().getFullYear());
    const offered = await texts(app, ".profit-loss-report select[name=report-year] option");
    assert.deepEqual(offered, [...new Set(["2025", "2026", "2027", localYear])].sort());
    const opened = await eventually(async () => {
      const shown = await shownReport(app);
      return shown.states.every((state) => state === "ready") && shown;
    });
    assert.equal(opened.year, localYear);
    assert.equal(opened.picked, localYear);
    assert.equal((await texts(app, ".profit-loss-report h2"))[0], "📊 Profit & Loss Statements");
    assert.equal((await texts(app, ".profit-loss-report p"))[0], "Comparative local cash-flow mapping for QUELNA.");
    assert.equal((await texts(app, ".profit-loss-report label span"))[0], "Select Financial Year:");

    for (const year of [2025, 2026, 2027]) {
      await app.driver.executeScript(
        `const select = document.querySelector(".profit-loss-report select[name=report-year]");
         Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[0]);
         select.dispatchEvent(new Event("change", { bubbles: true }));`,
        String(year),
      );
      await waitForReport(app, year);
    }

    await checkViewFits(app, "profit-loss");
  } finally {
    await app.quit();
  }
});

test("switching the year quickly ends with that year's figures only, and a new year never shows the old figures", async () => {
  const app = await launchApp();
  try {
    await app.sql("SELECT 1");
    await seed(app);
    await signIn(app);
    await openView(app, "Financial Reports");
    await app.driver.wait(until.elementLocated(By.css(".profit-loss-report")), 10000);

    const rounds = [
      [["2027", "2025", "2027", "2026", "2025"], 0],
      [["2026", "2027", "2025", "2027"], 2],
      [["2025", "2026"], 5],
      [["2027", "2026", "2025", "2026"], 1],
    ];
    for (const [years, gap] of rounds) {
      const seen = await chooseYearsQuickly(app, years, gap);
      // Right after each choice, before its answers can have come back, each part shows either
      // nothing yet or that very year's figures (kept from an earlier load of the same year),
      // never those of the year chosen before.
      for (const [index, moment] of seen.entries()) {
        const year = years[index];
        const own = reportOf(year);
        const at = `right after choosing ${year}`;
        assert.equal(moment.year, year, at);
        if (moment.rows.length > 0) assert.deepEqual(moment.rows, own.rows.map((row) => row.slice(0, 4)), at);
        if (moment.categories.length > 0) assert.deepEqual(moment.categories, own.categories, at);
        if (moment.courses.length > 0) assert.deepEqual(moment.courses, own.courses.filter((line) => !line.startsWith("No ")), at);
      }
      await waitForReport(app, Number(years.at(-1)));
    }
  } finally {
    await app.quit();
  }
});

const CREATE_ERP_USERS =
  "CREATE TABLE IF NOT EXISTS erp_users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL, password TEXT NOT NULL, staff_name TEXT NOT NULL, role TEXT NOT NULL)";

async function launchSignedInAs(role) {
  const app = await launchApp();
  await app.sql(CREATE_ERP_USERS);
  await app.sql("INSERT INTO erp_users (username, password, staff_name, role) VALUES ($1, $2, $3, $4)", [role.toLowerCase(), "plain-pass", `${role} Person`, role]);
  await signIn(app, role.toLowerCase(), "plain-pass");
  return app;
}

async function financeEntries(app) {
  const section = await app.driver.findElement(By.css('.nav-section[data-section="Finance"]'));
  if ((await section.getAttribute("data-open")) !== "true") await section.findElement(By.css(".nav-section-header")).click();
  await app.driver.wait(async () => (await section.getAttribute("data-open")) === "true", 3000);
  return app.driver.executeScript(
    `return [...document.querySelectorAll("nav [data-view-key]")].map((entry) => entry.dataset.viewKey);`,
  );
}

test("an accountant opens both finance views; a receptionist's menu has neither", async () => {
  const accountant = await launchSignedInAs("Accountant");
  try {
    const menu = await financeEntries(accountant);
    assert.ok(menu.includes("Financial Reports") && menu.includes("Expenses"), JSON.stringify(menu));
    await openView(accountant, "Financial Reports");
    await accountant.driver.wait(until.elementLocated(By.css(".profit-loss-report")), 10000);
    await openView(accountant, "Expenses");
    await accountant.driver.wait(until.elementLocated(By.css(".expense-ledger")), 10000);
  } finally {
    await accountant.quit();
  }

  const receptionist = await launchSignedInAs("Receptionist");
  try {
    const menu = await financeEntries(receptionist);
    assert.ok(menu.includes("Student Directory"), JSON.stringify(menu));
    assert.equal(menu.includes("Financial Reports"), false);
    assert.equal(menu.includes("Expenses"), false);
  } finally {
    await receptionist.quit();
  }
});
