// The interface shell in the real program: sign-in with the first-run administrator and older
// plain-text accounts, the role-driven menu and landing views, logout, and the dashboard.

import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { pbkdf2Sync, randomBytes } from "node:crypto";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { atBothWindowSizes, clickInScrolledBox, iconsWithoutGlyphs, menuOf, pageSettled, replaceText, textsCut, trySignIn } from "./session.mjs";

// The first-run password this build was given (the test build's own setting).
const INITIAL_ADMIN_PASSWORD = "test-admin-pass";
const INVALID = "⛔ Invalid system handle or secure pass token credentials.";

const CREATE_ERP_USERS =
  "CREATE TABLE IF NOT EXISTS erp_users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL, password TEXT NOT NULL, staff_name TEXT NOT NULL, role TEXT NOT NULL)";

// A password in the stored form, made here independently of the page's own code.
function hashedForm(password, iterations = 600000) {
  const salt = randomBytes(16);
  const digest = pbkdf2Sync(password, salt, iterations, 32, "sha256");
  return `pbkdf2-sha256$${iterations}$${salt.toString("base64")}$${digest.toString("base64")}`;
}

async function fieldValue(driver, id) {
  return driver.findElement(By.id(id)).getAttribute("value");
}

async function logout(app) {
  const before = app.dialogs.requests().length;
  app.dialogs.queue("Ok");
  await app.driver.findElement(By.css(".logout-button")).click();
  await app.dialogs.waitForRequests(before + 1);
  await app.driver.wait(until.elementLocated(By.id("login-username")), 10000);
}

async function shellState(driver) {
  return driver.executeScript(`
    const text = (element) => element ? element.textContent : null;
    return {
      title: text(document.querySelector('.app-header-title')),
      mounted: document.querySelector('.dashboard-view')?.getAttribute('data-view-key'),
      viewDrawn: (document.querySelector('.dashboard-view')?.children.length ?? 0) > 0,
      name: text(document.querySelector('.sidebar-user-name')),
      role: text(document.querySelector('.sidebar-user-role')),
      avatar: text(document.querySelector('.sidebar-avatar')),
      badge: text(document.querySelector('.sync-badge')),
      sections: Object.fromEntries([...document.querySelectorAll('.nav-section')].map((s) => [s.dataset.section, s.dataset.open === 'true'])),
      sectionTitles: [...document.querySelectorAll('.nav-section-header')].map((h) => h.textContent),
    };`);
}

// Opens every closed section, then lists the menu as [view key, label] in display order.
async function fullMenu(driver) {
  await driver.executeScript(`
    for (const section of document.querySelectorAll('.nav-section'))
      if (section.dataset.open !== 'true') section.querySelector('.nav-section-header').click();`);
  return driver.executeScript(`
    return [...document.querySelectorAll('.nav-top-entry, .nav-entry')].map((entry) => [entry.dataset.viewKey, entry.textContent.trim()]);`);
}

async function waitForText(driver, css, expected, timeoutMs = 10000) {
  let seen;
  try {
    await driver.wait(async () => {
      seen = await driver.executeScript(`return document.querySelector(arguments[0])?.textContent ?? null`, css);
      return seen === expected;
    }, timeoutMs);
  } catch {
    assert.equal(seen, expected, `text of ${css}`);
  }
}

describe("first-run administrator and sign-in", () => {
  let app;
  before(async () => {
    app = await launchApp();
    await app.driver.wait(until.elementLocated(By.id("login-username")), 10000);
  });
  after(async () => {
    if (app) await app.quit();
  });

  test("the sign-in card shows its texts", async () => {
    assert.deepEqual(await iconsWithoutGlyphs(app), []);
    const card = await app.driver.executeScript(`
      const logo = document.querySelector('.login-logo');
      return {
        heading: document.querySelector('.login-title').textContent,
        line: document.querySelector('.login-subtitle').textContent,
        logoAlt: logo.alt, logoLoaded: logo.complete && logo.naturalWidth > 0,
        labels: [...document.querySelectorAll('.login-label')].map((l) => getComputedStyle(l).textTransform + ':' + l.textContent),
        placeholders: [...document.querySelectorAll('.login-field input')].map((i) => i.placeholder + (i.required ? '*' : '')),
        button: document.querySelector('.login-submit').textContent,
        footer: document.querySelector('.login-footer').textContent,
        message: document.querySelector('.login-message'),
        background: getComputedStyle(document.querySelector('.login-screen')).backgroundColor,
      };`);
    assert.deepEqual(card, {
      heading: "QUELNA",
      line: "Institutional Management Workspace",
      logoAlt: "QUELNA Logo",
      logoLoaded: true,
      labels: ["uppercase:Operator Username", "uppercase:Access Password"],
      placeholders: ["Enter system handle...*", "Enter pass token...*"],
      button: " Authenticate Session",
      footer: " Local SQLite Core Encryption Active",
      message: null,
      background: "rgb(15, 23, 42)",
    });
    // The icon font comes with the page, not from a network.
    const iconFaces = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      document.fonts.load('900 16px "Font Awesome 6 Free"').then(
        (faces) => done(faces.map((face) => face.status + ':' + face.family)),
        (error) => done(String(error)));`);
    assert.deepEqual(iconFaces, ["loaded:Font Awesome 6 Free"]);
    await app.screenshot("shell-sign-in");
  });

  test("blanks only: the submit does nothing and touches no database", async () => {
    await replaceText(app, "#login-username", "   ");
    await replaceText(app, "#login-password", "   ");
    await app.driver.findElement(By.css(".login-submit")).click();
    await pageSettled(app);
    const state = await app.driver.executeScript(
      `return [document.querySelector('.login-message'), document.querySelector('.login-submit').disabled]`,
    );
    assert.deepEqual(state, [null, false]);
    const tables = await app.select("SELECT name FROM sqlite_master WHERE name = 'erp_users'");
    assert.deepEqual(tables, []);
  });

  test("on an empty table the first-run test compares the untrimmed inputs", async () => {
    for (const [username, password] of [
      [" admin", INITIAL_ADMIN_PASSWORD],
      ["admin ", INITIAL_ADMIN_PASSWORD],
      ["admin", `${INITIAL_ADMIN_PASSWORD} `],
      ["admin", "wrong-pass"],
      ["root", INITIAL_ADMIN_PASSWORD],
    ]) {
      assert.equal(await trySignIn(app, username, password), INVALID, JSON.stringify([username, password]));
      // The fields keep what was typed.
      assert.equal(await fieldValue(app.driver, "login-username"), username);
    }
    assert.deepEqual(await app.select("SELECT COUNT(*) AS total FROM erp_users"), [{ total: 0 }]);
  });

  test("ADMIN with the first-run password creates the hashed administrator and signs in", async () => {
    assert.equal(await trySignIn(app, "ADMIN", INITIAL_ADMIN_PASSWORD), "shell");
    const state = await shellState(app.driver);
    assert.equal(state.name, "System Director");
    assert.equal(state.role, "Role: Admin");
    assert.equal(state.title, "Dashboard");
    const rows = await app.select("SELECT id, username, password, staff_name, role FROM erp_users");
    assert.equal(rows.length, 1);
    const [row] = rows;
    assert.deepEqual([row.username, row.staff_name, row.role], ["admin", "System Director", "Admin"]);
    assert.match(row.password, /^pbkdf2-sha256\$600000\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{43}=$/);
    assert.ok(!row.password.includes(INITIAL_ADMIN_PASSWORD));
  });

  test("logout cancelled keeps the session; confirmed returns to an empty form", async () => {
    const before = app.dialogs.requests().length;
    app.dialogs.queue("Cancel");
    await app.driver.findElement(By.css(".logout-button")).click();
    const requests = await app.dialogs.waitForRequests(before + 1);
    const question = requests[before];
    assert.equal(question.kind, "message");
    assert.equal(question.message, "Are you sure you want to log out?");
    assert.deepEqual(
      question.buttons.map((button) => button.answer),
      ["Ok", "Cancel"],
    );
    await pageSettled(app);
    assert.equal((await shellState(app.driver)).name, "System Director");

    await logout(app);
    assert.equal(await fieldValue(app.driver, "login-username"), "");
    assert.equal(await fieldValue(app.driver, "login-password"), "");
    assert.equal(await app.driver.executeScript(`return document.querySelector('.app-container')`), null);
  });

  test("the user name is trimmed and lower-cased, the password trimmed", async () => {
    assert.equal(await trySignIn(app, "  AdMiN  ", `  ${INITIAL_ADMIN_PASSWORD}\t`), "shell");
    assert.equal((await shellState(app.driver)).name, "System Director");
    await logout(app);
  });

  test("a wrong password is refused once the administrator exists", async () => {
    for (const password of ["TEST-ADMIN-PASS", "test-admin-pas", "x"]) {
      assert.equal(await trySignIn(app, "admin", password), INVALID);
    }
    assert.equal(await fieldValue(app.driver, "login-password"), "x");
    assert.deepEqual(await app.select("SELECT COUNT(*) AS total FROM erp_users"), [{ total: 1 }]);
  });
});

describe("stored accounts", () => {
  let app;
  before(async () => {
    app = await launchApp();
    await app.sql(CREATE_ERP_USERS);
    const rows = [
      ["teacher1", "Plain#Pass", "Ravi Kumar", "Teacher"],
      ["Sam", "first-pass", "Sam Upper", "Teacher"],
      ["sam", "second-pass", "sam lower", "Receptionist"],
      ["meera", hashedForm("Meera@2024"), "Meera Shah", "Accountant"],
    ];
    for (const row of rows) {
      await app.sql("INSERT INTO erp_users (username, password, staff_name, role) VALUES ($1, $2, $3, $4)", row);
    }
  });
  after(async () => {
    if (app) await app.quit();
  });

  test("a table with accounts but no admin refuses the first-run password", async () => {
    assert.equal(await trySignIn(app, "admin", INITIAL_ADMIN_PASSWORD), INVALID);
    assert.deepEqual(await app.select("SELECT COUNT(*) AS total FROM erp_users WHERE username = 'admin'"), [{ total: 0 }]);
  });

  test("a plain-text row signs in with exactly its text and is stored hashed afterwards", async () => {
    assert.equal(await trySignIn(app, "teacher1", "plain#pass"), INVALID);
    assert.equal(await trySignIn(app, "teacher1", "Plain#Pass"), "shell");
    assert.equal((await shellState(app.driver)).name, "Ravi Kumar");
    let stored;
    await app.driver.wait(async () => {
      [{ password: stored }] = await app.select("SELECT password FROM erp_users WHERE username = 'teacher1'");
      return stored !== "Plain#Pass";
    }, 10000);
    assert.match(stored, /^pbkdf2-sha256\$600000\$/);
    await logout(app);

    // The rewritten row still signs in with the same password, and only with it.
    assert.equal(await trySignIn(app, "teacher1", "Plain#Pass "), "shell");
    await logout(app);
    assert.equal(await trySignIn(app, "teacher1", "plain#pass"), INVALID);
  });

  test("a row hashed elsewhere in the stored form signs in only with its password", async () => {
    assert.equal(await trySignIn(app, "meera", "meera@2024"), INVALID);
    assert.equal(await trySignIn(app, "MEERA", "Meera@2024"), "shell");
    assert.equal((await shellState(app.driver)).name, "Meera Shah");
    await logout(app);
  });

  test("of two names differing in case, the lower id whose password verifies signs in", async () => {
    assert.equal(await trySignIn(app, "SAM", "second-pass"), "shell");
    const state = await shellState(app.driver);
    assert.equal(state.name, "sam lower");
    // The avatar shows the staff name's first character as stored.
    assert.equal(state.avatar, "s");
    await logout(app);
    assert.equal(await trySignIn(app, "sam", "first-pass"), "shell");
    assert.equal((await shellState(app.driver)).name, "Sam Upper");
    await logout(app);
  });
});

describe("roles: menu and landing view", () => {
  let app;
  const accounts = [
    ["boss", "Admin"],
    ["desk", "Receptionist"],
    ["tutor", "Teacher"],
    ["books", "Accountant"],
    ["guest", "Visitor"],
  ];
  before(async () => {
    app = await launchApp();
    await app.sql(CREATE_ERP_USERS);
    for (const [username, role] of accounts) {
      await app.sql("INSERT INTO erp_users (username, password, staff_name, role) VALUES ($1, $2, $3, $4)", [
        username,
        hashedForm(`${username}-pw`, 1000),
        `${role} Person`,
        role,
      ]);
    }
  });
  after(async () => {
    if (app) await app.quit();
  });

  test("each role's menu, landing view and badge", async () => {
    const seen = {};
    for (const [username, role] of accounts) {
      assert.equal(await trySignIn(app, username, `${username}-pw`), "shell", role);
      const landed = await shellState(app.driver);
      seen[role] = {
        landing: landed.title,
        mounted: landed.mounted,
        drawn: landed.viewDrawn,
        badge: landed.badge,
        sectionTitles: landed.sectionTitles,
        menu: await fullMenu(app.driver),
        iconsWithoutGlyphs: await iconsWithoutGlyphs(app),
      };
      await logout(app);
    }

    // The administrator's menu lists every view this build has, in the institute's order;
    // every other role sees its own entries among those.
    const built = new Set(seen.Admin.menu.map(([key]) => key));
    assert.deepEqual(
      seen.Admin.menu,
      (await menuOf("Admin")).filter(([key]) => built.has(key)),
    );
    for (const view of ["Dashboard", "Student Directory", "Fees Management"]) assert.ok(built.has(view), view);

    const sectionTitles = ["Academic Core", "Financial Control", "Administration & HR"];
    const expected = {
      Admin: { landing: "Dashboard", drawn: true, badge: "Sheets Backup: Active" },
      Receptionist: { landing: "Student Directory", drawn: true, badge: null },
      Teacher: { landing: "Student Directory", drawn: true, badge: null },
      Accountant: { landing: "Fees Management", drawn: true, badge: null },
      // A role outside the four gets the frame with its section headers, no view and no title.
      Visitor: { landing: "", mounted: "Student Directory", drawn: false, badge: null },
    };
    const menus = Object.fromEntries(await Promise.all(Object.keys(expected).map(async (role) => [role, await menuOf(role)])));
    const table = Object.fromEntries(
      Object.entries(expected).map(([role, values]) => [
        role,
        {
          mounted: values.landing,
          ...values,
          sectionTitles,
          menu: menus[role].filter(([key]) => built.has(key)),
          iconsWithoutGlyphs: [],
        },
      ]),
    );
    assert.deepEqual(seen, table);
  });
});

describe("dashboard", () => {
  let app;
  const today = new Date().toISOString().slice(5, 10);
  const otherDay = today === "01-01" ? "06-15" : "01-01";

  before(async () => {
    app = await launchApp();
    // The first load applies the base schema; the seed then goes in through the SQL service.
    await app.sql("SELECT 1");
    const students = [
      ["Asha Verma", `2004-${today}`],
      ["Bilal Khan", `1999-${otherDay}`],
      ["Chitra Rao", ""],
      ["Dev Patel", `2001-${today}`],
      ["Esha Nair", null],
    ];
    for (const [name, dob] of students) {
      await app.sql(
        "INSERT INTO students (full_name, contact_number, course, admission_date, total_fee, dob) VALUES ($1, '9876543210', 'Tally', '2026-01-10', 12000, $2)",
        [name, dob],
      );
    }
    for (const [studentId, amount, date] of [
      [1, 1000, "2026-01-10T05:00:00.000Z"],
      [2, 123456.5, "2019-06-01T10:00:00.000Z"],
      [4, 500, "2030-12-31T23:00:00.000Z"],
    ]) {
      await app.sql("INSERT INTO fees (student_id, amount, payment_mode, payment_date) VALUES ($1, $2, 'Cash', $3)", [studentId, amount, date]);
    }
    for (const amount of [100000, 30000.25]) {
      await app.sql("INSERT INTO expenses (amount, category, date) VALUES ($1, 'Rent', '2026-02-01')", [amount]);
    }
  });
  after(async () => {
    if (app) await app.quit();
  });

  async function dashboardFigures() {
    return app.driver.executeScript(`
      return {
        welcome: document.querySelector('.dashboard-welcome')?.textContent,
        cards: [...document.querySelectorAll('.stat-card')].map((card) => [card.querySelector('.stat-card-label').textContent, card.querySelector('.stat-card-value').textContent]),
        tasks: [...document.querySelectorAll('.urgent-task')].map((task) => [task.querySelector('.urgent-task-title').textContent, task.querySelector('.urgent-task-assignee').textContent]),
        noTasks: document.querySelector('.urgent-tasks-empty')?.textContent ?? null,
        birthdays: [...document.querySelectorAll('.birthday-row')].map((row) => [row.querySelector('.birthday-name').textContent, row.querySelector('.birthday-code').textContent]),
        birthdayHeading: document.querySelector('.birthday-title')?.textContent ?? null,
      };`);
  }

  // A menu entry or header, clicked as a person does even once the menu has scrolled.
  async function clickMenu(css) {
    await clickInScrolledBox(app, await app.driver.findElement(By.css(css)));
  }

  async function revisitDashboard() {
    await clickMenu('.nav-entry[data-view-key="Student Directory"]');
    await clickMenu('.nav-top-entry[data-view-key="Dashboard"]');
  }

  test("totals and birthdays load without an erp_tasks table", async () => {
    assert.equal(await trySignIn(app, "admin", INITIAL_ADMIN_PASSWORD), "shell");
    await waitForText(app.driver, ".stat-card:nth-child(1) .stat-card-value", "5");
    assert.deepEqual(await dashboardFigures(), {
      welcome: "Welcome back, System Director",
      cards: [
        ["Total Students", "5"],
        ["Total Revenue", "₹1,24,956.5"],
        ["Total Expenses", "₹1,30,000.25"],
        ["Net Profit", "₹-5,043.75"],
      ],
      tasks: [],
      noTasks: "🎉 All high-priority operational tasks cleared!",
      birthdays: [
        ["Asha Verma", "ID: STU-001"],
        ["Dev Patel", "ID: STU-004"],
      ],
      birthdayHeading: " Today's Birthdays!",
    });
  });

  // Each figure's size, whether its text is inside its card, and whether the text would still
  // be inside at 32 px (measured on a copy drawn at that size).
  async function figureFits() {
    return app.driver.executeScript(`
      return [...document.querySelectorAll('.stat-card-value')].map((figure) => {
        const copy = figure.cloneNode(true);
        copy.style.cssText = 'position:absolute;visibility:hidden;white-space:nowrap;width:auto;font-size:32px';
        figure.parentElement.appendChild(copy);
        const at32 = copy.getBoundingClientRect().width;
        copy.remove();
        return {
          text: figure.textContent,
          size: parseFloat(getComputedStyle(figure).fontSize),
          inside: figure.scrollWidth <= figure.clientWidth,
          fitsAt32: at32 <= figure.clientWidth + 0.5,
        };
      });`);
  }

  test("the figures are drawn at 32 px, smaller only when their own text would reach past the card; no menu label is cut", async () => {
    await app.driver.executeScript(`
      for (const section of document.querySelectorAll('.nav-section[data-open=false]')) section.querySelector('.nav-section-header').click();`);
    await atBothWindowSizes(app, async (size) => {
      const at = `${size.width} x ${size.height}`;
      const figures = await figureFits();
      assert.equal(figures.length, 4);
      for (const figure of figures) {
        assert.equal(figure.inside, true, `${at}: ${figure.text} reaches past its card`);
        if (figure.fitsAt32) assert.equal(figure.size, 32, `${at}: ${figure.text} fits at 32 px but is drawn at ${figure.size}`);
        else assert.ok(figure.size < 32 && figure.size >= 12, `${at}: ${figure.text} at ${figure.size} px`);
      }
      // The student count fits its card at both sizes, so at least one figure is at full size.
      assert.deepEqual(figures[0], { text: "5", size: 32, inside: true, fitsAt32: true }, at);
      await app.screenshot(`shell-menu-open-${size.width}x${size.height}`);
      // The staff name is the one text of the frame cut on purpose.
      assert.deepEqual(await textsCut(app, ".sidebar, .app-header, .dashboard-view", [".sidebar-user-name"]), [], at);
      const labels = await app.driver.executeScript(`
        return [...document.querySelectorAll('.nav-entry')].filter((entry) => {
          const label = entry.querySelector('.nav-entry-label').getBoundingClientRect();
          return label.right > entry.getBoundingClientRect().right + 0.5 || label.width < 1;
        }).map((entry) => entry.textContent);`);
      assert.deepEqual(labels, [], `${at}: menu labels outside their entry`);
    });
  });

  test("the three urgent tasks with the lowest ids, exact priority and status only", async () => {
    await app.sql(
      "CREATE TABLE IF NOT EXISTS erp_tasks (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, priority TEXT NOT NULL, assigned_to TEXT NOT NULL, status TEXT NOT NULL, notes TEXT, created_by TEXT NOT NULL)",
    );
    const tasks = [
      ["Fix lab 2 projector", "high", "Pending", "Ravi"],
      ["Renew Tally licences", "High", "Pending", "Meera"],
      ["Print admit cards", "High", "pending", "Sam"],
      ["Call back parents", "High", "Pending", "Front Desk"],
      ["Order toner", "Medium", "Pending", "Office"],
      ["Audit fee ledger", "High", "In Progress", "Meera"],
      ["Repair UPS", "High", "Pending", "Ravi"],
      ["Update syllabus", "High", "Pending", "Teachers"],
    ];
    for (const [title, priority, status, assignee] of tasks) {
      await app.sql("INSERT INTO erp_tasks (title, priority, assigned_to, status, created_by) VALUES ($1, $2, $3, $4, 'System Director')", [
        title,
        priority,
        assignee,
        status,
      ]);
    }
    await revisitDashboard();
    await waitForText(app.driver, ".urgent-task:nth-of-type(3) .urgent-task-title", "Repair UPS");
    const figures = await dashboardFigures();
    assert.deepEqual(figures.tasks, [
      ["Renew Tally licences", "Assigned to: Meera"],
      ["Call back parents", "Assigned to: Front Desk"],
      ["Repair UPS", "Assigned to: Ravi"],
    ]);
    assert.equal(figures.noTasks, null);
    // A larger window, so that the picture shows the tasks and birthdays too.
    await app.driver.manage().window().setRect({ width: 1280, height: 1000 });
    await app.driver.wait(async () => (await app.driver.executeScript("return window.innerWidth")) >= 1260, 5000, "the larger window");
    await app.driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
    await app.screenshot("shell-dashboard");
    await app.driver.manage().window().setRect({ width: 800, height: 600 });
  });

  test("quick actions open their section; a task card leaves the sections as they were", async () => {
    const clickQuick = (label) =>
      app.driver.executeScript(
        `[...document.querySelectorAll('.quick-action')].find((b) => b.textContent.trim() === arguments[0]).click()`,
        label,
      );
    // Start from the first sections: academics open, finance and administration closed.
    await app.driver.executeScript(`
      const wanted = { Academics: true, Finance: false, Administration: false };
      for (const section of document.querySelectorAll('.nav-section'))
        if ((section.dataset.open === 'true') !== wanted[section.dataset.section]) section.querySelector('.nav-section-header').click();`);

    const steps = [];
    for (const [label, viewKey] of [
      ["Collect Fees", "Fees Management"],
      ["Log Inquiry", "Inquiries"],
    ]) {
      await clickQuick(label);
      await waitForText(app.driver, ".app-header-title", viewKey);
      const state = await shellState(app.driver);
      steps.push([label, state.title, state.sections]);
      await clickMenu('.nav-top-entry[data-view-key="Dashboard"]');
      await waitForText(app.driver, ".app-header-title", "Dashboard");
    }
    // Close finance again, then follow an urgent task card.
    await clickMenu('.nav-section[data-section="Finance"] .nav-section-header');
    await waitForText(app.driver, ".urgent-task:nth-of-type(3) .urgent-task-title", "Repair UPS");
    await app.driver.findElement(By.css(".urgent-task")).click();
    await waitForText(app.driver, ".app-header-title", "Task Desk");
    steps.push(["task card", "Task Desk", (await shellState(app.driver)).sections]);

    assert.deepEqual(steps, [
      ["Collect Fees", "Fees Management", { Academics: true, Finance: true, Administration: false }],
      ["Log Inquiry", "Inquiries", { Academics: true, Finance: true, Administration: true }],
      ["task card", "Task Desk", { Academics: true, Finance: false, Administration: true }],
    ]);
  });

  test("the sections and the last figures survive a logout", async () => {
    await clickMenu('.nav-top-entry[data-view-key="Dashboard"]');
    await logout(app);
    assert.equal(await trySignIn(app, "admin", INITIAL_ADMIN_PASSWORD), "shell");
    const state = await shellState(app.driver);
    assert.deepEqual(state.sections, { Academics: true, Finance: false, Administration: true });
    assert.equal((await dashboardFigures()).cards[0][1], "5");
  });

  test("without an expenses table the expense total is zero and the rest still loads", async () => {
    await app.sql("DROP TABLE expenses");
    await app.sql("INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ('Farah Ali', '9000000000', 'Tally', '2026-01-10', 9000)");
    await revisitDashboard();
    await waitForText(app.driver, ".stat-card:nth-child(1) .stat-card-value", "6");
    const { cards } = await dashboardFigures();
    assert.deepEqual(cards, [
      ["Total Students", "6"],
      ["Total Revenue", "₹1,24,956.5"],
      ["Total Expenses", "₹0"],
      ["Net Profit", "₹1,24,956.5"],
    ]);
  });
});
