// The lab workstations in the real program: each lab seeded with its twenty workstations once,
// a seat taken, kept and freed through the editor, and a Teacher's menu that reaches the labs
// but neither the accounts nor the stock.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { logout, openView, setValue, signIn, trySignIn, veilOf } from "./session.mjs";

const CODES = Array.from({ length: 20 }, (_, index) => `PC-${String(index + 1).padStart(2, "0")}`);

async function openLabs(app) {
  await openView(app, "Lab Workstations", "Administration");
  await app.driver.wait(until.elementLocated(By.css(".lab-monitor .lab-grid")), 10000);
}

async function screenState(app) {
  return app.driver.executeScript(`
    const tiles = [...document.querySelectorAll(".lab-grid button")].map((tile) =>
      [tile.dataset.systemCode, tile.dataset.look, tile.querySelector(".seat-caption").textContent]);
    const cards = [...document.querySelectorAll(".lab-monitor [data-stat-value]")].map((card) => card.textContent.trim());
    return { tiles, cards, lab: document.querySelector(".lab-monitor select[name=lab]").value };`);
}

async function waitForScreen(app, predicate, what) {
  let last;
  await app.driver.wait(async () => predicate((last = await screenState(app))), 10000, what).catch((error) => {
    throw new Error(`${error.message}; screen was ${JSON.stringify(last)}`);
  });
  return last;
}

async function seatCounts(app) {
  return app.select("SELECT lab_name, COUNT(*) AS n FROM erp_labs GROUP BY lab_name ORDER BY lab_name");
}

async function openEditor(app, code) {
  await app.driver.findElement(By.css(`.lab-grid button[data-system-code="${code}"]`)).click();
  return app.driver.wait(until.elementLocated(By.css("form.lab-seat-editor")), 5000);
}

async function preserve(app, editor) {
  await editor.findElement(By.xpath(".//button[normalize-space(.)='Preserve State']")).click();
  await app.driver.wait(async () => (await app.driver.findElements(By.css("form.lab-seat-editor"))).length === 0, 10000, "editor closed");
}

async function storedSeat(app, code) {
  return (await app.select("SELECT status, assigned_student FROM erp_labs WHERE lab_name = 'Lab 1' AND system_code = $1", [code]))[0];
}

test("each lab is seeded once with its twenty workstations in order", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openLabs(app);
    let screen = await waitForScreen(app, (s) => s.tiles.length === 20, "Lab 1 seeded");
    assert.equal(screen.lab, "Lab 1");
    assert.deepEqual(screen.tiles.map(([code]) => code), CODES);
    assert.ok(screen.tiles.every(([, look, caption]) => look === "available" && caption === "Available"));
    assert.deepEqual(screen.cards, ["20 Systems", "20 Available", "0 Offline"]);
    assert.deepEqual(await seatCounts(app), [{ lab_name: "Lab 1", n: 20 }]);
    const labs = await app.driver.executeScript(
      "return [...document.querySelectorAll('.lab-monitor select[name=lab] option')].map((o) => [o.value, o.textContent]);",
    );
    assert.deepEqual(labs, [
      ["Lab 1", "Primary Lab [Lab 1]"],
      ["Lab 2", "Advanced Coding Hub [Lab 2]"],
    ]);

    await setValue(app, await app.driver.findElement(By.css(".lab-monitor select[name=lab]")), "Lab 2");
    await app.driver.wait(async () => (await seatCounts(app)).length === 2, 10000, "Lab 2 seeded");
    screen = await waitForScreen(app, (s) => s.lab === "Lab 2" && s.tiles.length === 20, "Lab 2 shown");
    assert.deepEqual(screen.tiles.map(([code]) => code), CODES);
    const lab2Ids = await app.select("SELECT id FROM erp_labs WHERE lab_name = 'Lab 2' ORDER BY id");

    // Later visits, and switching back and forth, seed nothing more.
    await openView(app, "Dashboard");
    await openLabs(app);
    await waitForScreen(app, (s) => s.lab === "Lab 1" && s.tiles.length === 20, "Lab 1 again");
    await setValue(app, await app.driver.findElement(By.css(".lab-monitor select[name=lab]")), "Lab 2");
    await waitForScreen(app, (s) => s.lab === "Lab 2" && s.tiles.length === 20, "Lab 2 again");
    assert.deepEqual(await seatCounts(app), [
      { lab_name: "Lab 1", n: 20 },
      { lab_name: "Lab 2", n: 20 },
    ]);
    assert.deepEqual(await app.select("SELECT id FROM erp_labs WHERE lab_name = 'Lab 2' ORDER BY id"), lab2Ids);
  } finally {
    await app.quit();
  }
});

test("a seat is taken by a chosen student, kept when saved unchanged and freed by Available", async () => {
  const app = await launchApp();
  try {
    for (const [name, course] of [["Zara Ali", "PGDCA"], ["Asha Rao", "B.C.A."]]) {
      await app.sql(
        "INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ($1, '9000000000', $2, '2026-01-05', 5000)",
        [name, course],
      );
    }
    const [{ id: zaraId }] = await app.select("SELECT id FROM students WHERE full_name = 'Zara Ali'");
    await signIn(app);
    await openLabs(app);
    await waitForScreen(app, (s) => s.tiles.length === 20, "Lab 1 seeded");

    let editor = await openEditor(app, "PC-03");
    assert.equal(await app.driver.findElement(By.xpath("//*[normalize-space(.)='Configure Terminal: PC-03']")).isDisplayed(), true);
    assert.deepEqual(await veilOf(app, "[role=dialog]"), { shade: "rgba(0, 0, 0, 0.5)", covers: true }, "the editor's half-transparent black veil");
    await setValue(app, await editor.findElement(By.name("condition")), "Occupied");
    const student = await editor.findElement(By.name("student"));
    const options = await app.driver.executeScript("return [...arguments[0].options].map((o) => [o.value, o.textContent]);", student);
    assert.deepEqual(options.map(([, text]) => text), ["-- Select Active Seat User --", "Asha Rao [B.C.A.]", "Zara Ali [PGDCA]"]);
    await setValue(app, student, String(zaraId));
    await preserve(app, editor);
    let screen = await waitForScreen(app, (s) => s.tiles[2][1] === "occupied", "PC-03 occupied");
    assert.deepEqual(screen.tiles[2], ["PC-03", "occupied", "Zara Ali"]);
    assert.deepEqual(screen.cards, ["20 Systems", "19 Available", "0 Offline"]);
    assert.deepEqual(await storedSeat(app, "PC-03"), { status: "Occupied", assigned_student: "Zara Ali" });

    // Opened again and saved untouched, the student stays; Evict brings back the required choice.
    editor = await openEditor(app, "PC-03");
    assert.equal(await editor.findElement(By.css(".seated-student")).getText(), "Zara Ali");
    await preserve(app, editor);
    assert.deepEqual(await storedSeat(app, "PC-03"), { status: "Occupied", assigned_student: "Zara Ali" });

    editor = await openEditor(app, "PC-03");
    await editor.findElement(By.xpath(".//button[normalize-space(.)='Evict']")).click();
    const required = await editor.findElement(By.name("student"));
    assert.equal(await required.getAttribute("value"), "");
    assert.equal(await app.driver.executeScript("return arguments[0].form.checkValidity()", required), false);
    await setValue(app, await editor.findElement(By.name("condition")), "Available");
    await preserve(app, editor);
    screen = await waitForScreen(app, (s) => s.tiles[2][1] === "available", "PC-03 free");
    assert.deepEqual(await storedSeat(app, "PC-03"), { status: "Available", assigned_student: null });

    // Maintenance draws the tile offline; a status this page never writes is drawn in use.
    editor = await openEditor(app, "PC-05");
    await setValue(app, await editor.findElement(By.name("condition")), "Maintenance");
    await preserve(app, editor);
    await app.sql("UPDATE erp_labs SET status = 'Broken', assigned_student = 'Old Name' WHERE lab_name = 'Lab 1' AND system_code = 'PC-07'");
    await openView(app, "Dashboard");
    await openLabs(app);
    screen = await waitForScreen(app, (s) => s.tiles.length === 20 && s.tiles[4][1] === "maintenance", "PC-05 offline");
    assert.deepEqual(screen.tiles[4], ["PC-05", "maintenance", "Offline"]);
    assert.deepEqual(screen.tiles[6], ["PC-07", "occupied", "Old Name"]);
    assert.deepEqual(screen.cards, ["20 Systems", "18 Available", "1 Offline"]);

    await checkViewFits(app, "lab-monitor");
    editor = await openEditor(app, "PC-01");
    await app.screenshot("lab-monitor-editor");

    // A save that fails says so and leaves the editor open with its choice.
    await app.sql("DROP TABLE erp_labs");
    await setValue(app, await editor.findElement(By.name("condition")), "Maintenance");
    const asked = app.dialogs.requests().length;
    app.dialogs.queue("Ok");
    await editor.findElement(By.xpath(".//button[normalize-space(.)='Preserve State']")).click();
    assert.equal((await app.dialogs.waitForRequests(asked + 1))[asked].message, "Failed to preserve hardware workstation node modifications.");
    const still = await app.driver.findElement(By.css("form.lab-seat-editor"));
    assert.equal(await still.findElement(By.name("condition")).getAttribute("value"), "Maintenance");
  } finally {
    await app.quit();
  }
});

test("a Teacher reaches the labs but neither the accounts nor the stock", async () => {
  const app = await launchApp();
  try {
    await app.sql(
      "CREATE TABLE IF NOT EXISTS erp_users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL, password TEXT NOT NULL, staff_name TEXT NOT NULL, role TEXT NOT NULL)",
    );
    await app.sql("INSERT INTO erp_users (username, password, staff_name, role) VALUES ('tutor', 'tutor-pw', 'Ravi Kumar', 'Teacher')");
    assert.equal(await trySignIn(app, "tutor", "tutor-pw"), "shell");
    await app.driver.findElement(By.css('.nav-section[data-section="Administration"] .nav-section-header')).click();
    const labels = await app.driver.executeScript("return [...document.querySelectorAll('nav button')].map((b) => b.textContent.trim());");
    assert.ok(labels.includes("Lab Workstations"), JSON.stringify(labels));
    for (const hidden of ["User Accounts", "Inventory"]) assert.equal(labels.includes(hidden), false, hidden);
    await openLabs(app);
    await waitForScreen(app, (s) => s.tiles.length === 20, "the Teacher's labs");
    assert.equal((await app.driver.findElements(By.css(".user-accounts, .inventory-ledger"))).length, 0);
    await logout(app);
  } finally {
    await app.quit();
  }
});

test("a tile clicked while another lab is being chosen opens only a seat of the lab it was drawn for", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openLabs(app);
    await waitForScreen(app, (s) => s.lab === "Lab 1" && s.tiles.length === 20, "Lab 1 shown");
    // Both labs seeded, so each choice below only reads.
    await setValue(app, await app.driver.findElement(By.css(".lab-monitor select[name=lab]")), "Lab 2");
    await waitForScreen(app, (s) => s.lab === "Lab 2" && s.tiles.length === 20, "Lab 2 shown");

    const expected = { "Lab 1": new Set(), "Lab 2": new Set() };
    let shown = "Lab 2";
    for (const [round, delay] of [0, 0, 5, 5, 20, 20, 50, 50].entries()) {
      const target = shown === "Lab 1" ? "Lab 2" : "Lab 1";
      const code = CODES[round];
      // In one page script: choose the other lab, and `delay` ms later click whatever tile of
      // that code is drawn then.
      const outcome = await app.driver.executeAsyncScript(
        `const [lab, code, delay, done] = arguments;
         const select = document.querySelector(".lab-monitor select[name=lab]");
         Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, lab);
         select.dispatchEvent(new Event("change", { bubbles: true }));
         setTimeout(() => {
           const tile = document.querySelector('.lab-grid button[data-system-code="' + code + '"]');
           if (tile) tile.click();
           done({ clicked: tile !== null, selected: select.value });
         }, delay);`,
        target,
        code,
        delay,
      );
      assert.equal(outcome.selected, target);
      if (outcome.clicked) {
        const editor = await app.driver.wait(until.elementLocated(By.css("form.lab-seat-editor")), 5000);
        await setValue(app, await editor.findElement(By.name("condition")), "Maintenance");
        await preserve(app, editor);
        expected[target].add(code);
      }
      shown = target;
      await app.driver.wait(
        async () => app.driver.executeScript(`return document.querySelector(".lab-monitor").dataset.loading === "false"`),
        10000,
        "the lab loaded",
      );
      const screen = await waitForScreen(app, (s) => s.lab === target && s.tiles.length === 20, `${target} shown`);
      const offline = screen.tiles.filter(([, look]) => look === "maintenance").map(([tileCode]) => tileCode);
      assert.deepEqual(offline.sort(), [...expected[target]].sort(), `${target} after a click at ${delay} ms`);
    }
    for (const lab of ["Lab 1", "Lab 2"]) {
      const rows = await app.select("SELECT system_code FROM erp_labs WHERE lab_name = $1 AND status = 'Maintenance' ORDER BY system_code", [lab]);
      assert.deepEqual(
        rows.map((row) => row.system_code),
        [...expected[lab]].sort(),
        `stored seats of ${lab}`,
      );
    }
  } finally {
    await app.quit();
  }
});

test("the editor shows a seated 60-character name whole, wrapped between its words, and a click on its caption evicts no one", async () => {
  const app = await launchApp();
  try {
    const name = "Venkata Lakshmi Narasimha Subrahmanya Sastry Bhagavatula Ram";
    assert.equal(name.length, 60);
    await signIn(app);
    await openLabs(app);
    await waitForScreen(app, (s) => s.tiles.length === 20, "Lab 1 seeded");
    await app.sql("UPDATE erp_labs SET status = 'Occupied', assigned_student = $1 WHERE lab_name = 'Lab 1' AND system_code = 'PC-05'", [name]);
    await openView(app, "Dashboard");
    await openLabs(app);
    await waitForScreen(app, (s) => s.tiles[4]?.[1] === "occupied", "PC-05 occupied");
    const editor = await openEditor(app, "PC-05");
    const shown = await app.driver.executeScript(
      `const box = arguments[0].querySelector(".seated-student");
       const lines = new Set();
       const splitWords = [];
       const text = box.firstChild;
       for (const match of text.data.matchAll(/\\S+/g)) {
         const range = document.createRange();
         range.setStart(text, match.index);
         range.setEnd(text, match.index + match[0].length);
         const tops = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
         if (tops.size > 1) splitWords.push(match[0]);
         tops.forEach((top) => lines.add(top));
       }
       return { text: box.textContent, whole: box.scrollWidth <= box.clientWidth + 1 && box.scrollHeight <= box.clientHeight + 1, lines: lines.size, splitWords };`,
      editor,
    );
    assert.equal(shown.text, name);
    assert.equal(shown.whole, true, "nothing of the name is cut");
    assert.ok(shown.lines >= 2, `the name wraps in the editor's box (${shown.lines} line)`);
    assert.deepEqual(shown.splitWords, [], "no word is broken between its letters");

    await editor.findElement(By.xpath(".//*[normalize-space(.)='Assign Sitting Student']")).click();
    assert.equal(await editor.findElement(By.css(".seated-student")).getText(), name, "the caption's click left the student seated");
    assert.equal((await editor.findElements(By.name("student"))).length, 0);
  } finally {
    await app.quit();
  }
});
