// Measures the student directory in the real web view: the time from choosing "Student
// Directory" in the menu to its list drawn, and from a keystroke in the search box to the
// filtered list drawn, for a database of N students, each with a photo of about 20 KB and three
// payments. Prints figures; asserts nothing.
//
//   node bench/directory_bench.mjs [students ...] [--effects] [--long-name=N]   (default: 2000 10000)
//
// --long-name=N measures each size twice: as seeded, then with one student's name N characters
// long (written by sqlite3, as a restored backup may bring it), which the list must draw too.
// --effects types the keystrokes again with each of the rows' costly paint effects turned off in
// turn (shadows, the sticky column, the table's own scrolling box with its drawn scroll bars, the
// photos, the clamped names, the faded buttons), to show what each one costs in this web view.
// Needs the test executable (QVX_BUILD_DIR, default build/test). Every size gets a fresh data folder.

import { execFileSync } from "node:child_process";
import { writeFileSync, rmSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { launchApp } from "../tests/e2e/harness.mjs";
import { median, photoVariant, samplePhoto, signIn } from "./benchSupport.mjs";

const args = process.argv.slice(2);
const sizes = args.map(Number).filter((n) => n > 0);
const withEffects = args.includes("--effects");
const longNameArgument = args.find((arg) => arg.startsWith("--long-name="));
const longNameLength = longNameArgument ? Number(longNameArgument.slice("--long-name=".length)) : 0;
if (sizes.length === 0) sizes.push(2000, 10000);
const rounds = 5;
// The pause after each keystroke, as between the keys of someone typing.
const pauseMs = Number(process.env.BENCH_PAUSE_MS ?? 300);

const firstNames = ["Asha", "Ravi", "Zoya", "Dev", "Meera", "Kabir", "Nisha", "Arjun", "Tara", "Vikram", "Leela", "Omar", "Priya", "Sohan", "Ira", "Yash"];
const surnames = ["Verma", "Kant", "Khan", "Patel", "Iyer", "Singh", "Das", "Rao", "Mehta", "Gill", "Bose", "Nair"];
const courses = ["Tally Prime", "Python Basics", "Web Design", "Advanced Excel", "DCA", "PGDCA Core", "Libre Office", "Graphic Design"];

function ms(value) {
  return `${value.toFixed(1)} ms`;
}

function seed(databasePath, count, photo) {
  const folder = mkdtempSync(join(tmpdir(), "qvx-bench-"));
  const script = join(folder, "seed.sql");
  const lines = ["BEGIN;"];
  for (let id = 1; id <= count; id++) {
    const name = `${firstNames[id % firstNames.length]} ${surnames[(id * 7) % surnames.length]} ${id}`;
    const course = courses[id % courses.length];
    const day = String((id % 28) + 1).padStart(2, "0");
    const month = String((id % 12) + 1).padStart(2, "0");
    lines.push(
      `INSERT INTO students (id, full_name, guardian_name, dob, gender, contact_number, whatsapp, address, education, prev_course, medium, category, bpl, disability, course, batch_time, admission_date, total_fee, sync_status, photo) VALUES (${id}, '${name}', 'Guardian ${id}', '2003-${month}-${day}', 'Male', '9${String(id).padStart(9, "0")}', '9${String(id).padStart(9, "0")}', 'House ${id}, Main Road', '12th', 'None', 'Hindi', 'General', 'No', 'No', '${course}', '10:00 AM - 11:00 AM', '2025-${month}-${day}', 9000, 'synced', '${photoVariant(photo, id)}');`,
    );
    for (let payment = 0; payment < 3; payment++) {
      lines.push(
        `INSERT INTO fees (student_id, amount, payment_mode, payment_date, sync_status) VALUES (${id}, ${1000 + (id % 5) * 500}, 'Cash', '2025-${month}-${day}T10:0${payment}:00.000Z', 'pending');`,
      );
    }
  }
  lines.push("COMMIT;");
  writeFileSync(script, lines.join("\n"));
  execFileSync("sqlite3", [databasePath, `.read ${script}`]);
  rmSync(folder, { recursive: true, force: true });
}

// Clicks the menu entry inside the page and waits until the table holds all `rows` students
// (drawn near the screen, stood in for by spacers beyond it) and a frame has been painted.
async function timeOpenDirectory(driver, rows) {
  return driver.executeAsyncScript(
    `const [rows, done] = arguments;
     const entry = [...document.querySelectorAll("nav button")].find((button) => button.textContent.trim() === "Student Directory");
     const start = performance.now();
     entry.click();
     let mounted = null;
     const check = () => {
       const table = document.querySelector(".directory__table");
       if (table && mounted === null) mounted = performance.now() - start;
       const drawn = table ? Number(table.dataset.rowCount) : 0;
       if (drawn === rows && table.querySelector("tbody tr[data-student-id]")) {
         const filled = performance.now() - start;
         requestAnimationFrame(() => setTimeout(() => done({ total: performance.now() - start, mounted, filled }), 0));
       } else requestAnimationFrame(check);
     };
     requestAnimationFrame(check);`,
    rows,
  );
}

// Times from the key's keydown to the first frame painted after the page handled the typed
// text (the input event; the list is redrawn while it is handled), with the moment the table's
// content changed on the way.
async function installKeystrokeProbe(driver) {
  await driver.executeScript(`
    window.__keystrokes = [];
    const input = document.querySelector(".directory__toolbar input[name=search]");
    const table = document.querySelector(".directory__table");
    let current = null;
    input.addEventListener("keydown", () => { current = { keydown: performance.now(), input: null, changed: null }; }, true);
    new MutationObserver(() => {
      if (current && current.changed === null) current.changed = performance.now();
    }).observe(table, { childList: true, subtree: true, attributes: true, characterData: true });
    document.addEventListener("input", (event) => {
      if (event.target !== input || current === null) return;
      const sample = current;
      current = null;
      sample.input = performance.now();
      void document.body.offsetHeight;
      sample.layout = performance.now();
      requestAnimationFrame(() => { sample.frame = performance.now(); setTimeout(() => {
        const painted = performance.now();
        window.__keystrokes.push({
          total: painted - sample.keydown,
          toInput: sample.input - sample.keydown,
          toChange: sample.changed === null ? null : sample.changed - sample.keydown,
          toLayout: sample.layout - sample.keydown,
          toFrame: sample.frame - sample.keydown,
        });
      }, 0); });
    });`);
}

// The rows' paint effects, each turned off by a style sheet of its own on top of the page's.
// `.bench-table-box` is the table's own box, which scrolls sideways when the page area is narrow.
const paintEffects = [
  ["without shadows", ".directory, .directory * { box-shadow: none !important; }"],
  ["without the panel's shadow", ".directory > section { box-shadow: none !important; }"],
  // The kit's card once had a blurred shadow, which this web view repaints at a cost that grows
  // with the card's height: put back, it shows what the unblurred one saves.
  ["with the panel's blurred shadow of before", ".directory > section { box-shadow: 0 1px 3px rgba(15, 23, 42, 0.12) !important; }"],
  [
    "without the actions column's shadow",
    ".directory__table th:last-child, .directory__table td:last-child { box-shadow: none !important; }",
  ],
  ["without the sticky actions column", ".directory__table th, .directory__table td { position: static !important; }"],
  ["without the table's scrolling box (and its drawn scroll bars)", ".bench-table-box { overflow: visible !important; }"],
  ["without the photos", ".directory__avatar img { display: none !important; }"],
  [
    "without the clamped two-line names",
    ".directory__table td span:not(.directory__avatar) { display: inline !important; -webkit-line-clamp: none !important; }",
  ],
  ["without faded buttons", ".directory__table button { opacity: 1 !important; }"],
  [
    "without any of these",
    `.directory, .directory * { box-shadow: none !important; }
     .directory__table th, .directory__table td { position: static !important; }
     .bench-table-box { overflow: visible !important; }
     .directory__avatar img { display: none !important; }
     .directory__table td span:not(.directory__avatar) { display: inline !important; -webkit-line-clamp: none !important; }
     .directory__table button { opacity: 1 !important; }`,
  ],
];

async function timeKeystroke(driver, input, key) {
  const before = await driver.executeScript("return window.__keystrokes.length");
  await input.sendKeys(key);
  await driver.wait(async () => (await driver.executeScript("return window.__keystrokes.length")) > before, 10000);
  await driver.sleep(pauseMs);
  return driver.executeScript("return window.__keystrokes[window.__keystrokes.length - 1]");
}

async function openMenuEntry(driver, label) {
  await driver.findElement(By.xpath(`//nav//button[normalize-space(.)='${label}']`)).click();
}

// A name of words of a long South Indian name, `length` characters in all.
function longNameOf(length) {
  const words = "Venkata Lakshmi Narasimha Subrahmanya Sastry Bhagavatula Ramachandra Murthy Kameswara";
  let name = "";
  while (name.length < length) name += (name === "" ? "" : " ") + words;
  return name.slice(0, length);
}

async function measure(count, longName = 0) {
  const app = await launchApp();
  const { driver } = app;
  try {
    await signIn(driver);
    const photo = await samplePhoto(driver);
    const seedStart = Date.now();
    seed(app.paths.database, count, photo);
    // The newest student, whose row the list draws first.
    if (longName > 0) execFileSync("sqlite3", [app.paths.database, `UPDATE students SET full_name = '${longNameOf(longName)}' WHERE id = ${count}`]);
    const photoKb = (photoVariant(photo, count).length / 1024).toFixed(1);
    const named = longName > 0 ? `, one name ${longName.toLocaleString("en-IN")} characters long` : "";
    console.log(`\n${count} students${named}, photos of ${photoKb} KB as data URL text, 3 payments each (seeded in ${((Date.now() - seedStart) / 1000).toFixed(1)} s)`);

    const opens = [];
    for (let round = 0; round < rounds; round++) {
      await openMenuEntry(driver, "Dashboard");
      await driver.sleep(1500);
      opens.push(await timeOpenDirectory(driver, count));
    }
    const openTotals = opens.map((open) => open.total);
    console.log(
      `  choosing "Student Directory" to ${count} rows drawn: median ${ms(median(openTotals))}  (runs: ${openTotals.map((v) => v.toFixed(0)).join(", ")} ms;` +
        ` the empty table seen at a median ${ms(median(opens.map((open) => open.mounted)))}, its rows at ${ms(median(opens.map((open) => open.filled)))})`,
    );

    await driver.sleep(1000);
    await installKeystrokeProbe(driver);
    const input = await driver.findElement(By.css(".directory__toolbar input[name=search]"));
    const keys = [
      ["first letter 'a' on the whole list", "a"],
      ["second letter 'as' (narrower)", "s"],
      ["third letter 'ash'", "h"],
      ["Backspace to 'as'", "\uE003"],
      ["Backspace to 'a'", "\uE003"],
      ["Backspace to empty (whole list back)", "\uE003"],
      ["a phone digit '9'", "9"],
      ["'91'", "1"],
      ["'912'", "2"],
      ["Backspace to '91'", "\uE003"],
      ["Backspace to '9'", "\uE003"],
      ["Backspace to empty", "\uE003"],
      ["a letter no one's name, phone or course has, 'q'", "q"],
      ["Backspace to empty (whole list back from none)", "\uE003"],
    ];
    // The floor this web view sets: a keystroke into a bare input that nothing listens to,
    // fixed over the page, and the same input placed in the directory's scrolling area; then one
    // with the search box's placeholder, emptied and typed into in turn as Backspace empties the
    // search box: this web view repaints the whole window each time a text field empties or fills.
    for (const [label, place, typing] of [
      ["fixed over the page", "fixed", "abcabc"],
      ["in the directory's scrolling area", "inside", "abcabc"],
      ["with the search box's placeholder, emptied and typed into", "fixed", ["a", "\uE003", "b", "\uE003", "c", "\uE003"]],
    ]) {
      await driver.executeScript(
        `const [place, placeholder] = arguments;
        const bare = document.createElement("input");
        bare.id = "bench-bare-input";
        if (placeholder) bare.placeholder = placeholder;
        if (place === "fixed") {
          bare.style.cssText = "position: fixed; right: 8px; bottom: 8px; width: 120px; z-index: 99";
          document.body.appendChild(bare);
        } else {
          document.querySelector(".directory .directory__toolbar").appendChild(bare);
        }
        window.__bare = [];
        let started = null;
        bare.addEventListener("keydown", () => { started = performance.now(); });
        bare.addEventListener("input", () => {
          const from = started;
          requestAnimationFrame(() => setTimeout(() => window.__bare.push(performance.now() - from), 0));
        });`,
        place,
        typeof typing === "string" ? "" : await input.getAttribute("placeholder"),
      );
      const bare = await driver.findElement(By.id("bench-bare-input"));
      const floor = [];
      for (const key of typing) {
        await bare.sendKeys(key);
        await driver.wait(async () => (await driver.executeScript("return window.__bare.length")) > floor.length, 5000);
        floor.push(await driver.executeScript("return window.__bare[window.__bare.length - 1]"));
        await driver.sleep(200);
      }
      await driver.executeScript("document.getElementById('bench-bare-input').remove()");
      console.log(`  floor, a keystroke into a bare input ${label}: median ${ms(median(floor))} (runs: ${floor.map((v) => v.toFixed(0)).join(", ")} ms)`);
    }

    const typed = [];
    for (const [label, key] of keys) {
      const sample = await timeKeystroke(driver, input, key);
      const time = sample.total;
      typed.push(time);
      const shown = await driver.executeScript("return Number(document.querySelector('.directory__table').dataset.rowCount)");
      const change = sample.toChange === null ? "no change" : `table changed at ${ms(sample.toChange)}`;
      console.log(`  keystroke, ${label}: ${ms(time)} (input event handled at ${ms(sample.toInput)}, ${change}, laid out at ${ms(sample.toLayout)}, frame began at ${ms(sample.toFrame)}; ${shown} rows shown)`);
    }
    console.log(`  keystrokes: median ${ms(median(typed))}, worst ${ms(Math.max(...typed))}`);

    if (withEffects) {
      // The style sheet stays in the document's head while the view is left and chosen again.
      for (const [label, css] of paintEffects) {
        await driver.executeScript(
          `const style = document.createElement("style");
           style.id = "bench-effect";
           style.textContent = arguments[0];
           document.head.appendChild(style);`,
          css,
        );
        const effectOpens = [];
        for (let round = 0; round < 3; round++) {
          await openMenuEntry(driver, "Dashboard");
          await driver.sleep(1500);
          effectOpens.push((await timeOpenDirectory(driver, count)).total);
        }
        await driver.executeScript(`document.querySelector(".directory__table").parentElement.classList.add("bench-table-box")`);
        await installKeystrokeProbe(driver);
        const effectInput = await driver.findElement(By.css(".directory__toolbar input[name=search]"));
        const times = [];
        for (const [, key] of keys) times.push((await timeKeystroke(driver, effectInput, key)).total);
        await driver.executeScript("document.getElementById('bench-effect').remove()");
        console.log(
          `  ${label}: keystrokes median ${ms(median(times))}, worst ${ms(Math.max(...times))}; choosing the view ${ms(median(effectOpens))}`,
        );
      }
      await openMenuEntry(driver, "Dashboard");
      await driver.sleep(1500);
      await timeOpenDirectory(driver, count);
    }

    const worst = Math.max(...typed);
    const open = median(openTotals);
    console.log(`  targets at ${count} students (10,000 is the size they are set for):`);
    console.log(`    worst keystroke ${ms(worst)} against <= 33 ms (two frames): ${worst <= 33 ? "met" : "missed"}`);
    console.log(`    choosing the view, ${count} rows drawn, ${ms(open)} against <= 200 ms: ${open <= 200 ? "met" : "missed"}`);
    const geometry = await driver.executeScript(`
      const rows = [...document.querySelectorAll(".directory__table tbody tr[data-student-id]")];
      return { drawn: rows.length, heights: [...new Set(rows.map((row) => row.getBoundingClientRect().height))] };`);
    console.log(`  rows in the page: ${geometry.drawn}; their heights: ${geometry.heights.join(", ")} px`);
  } finally {
    await app.quit();
  }
}

for (const count of sizes) {
  await measure(count);
  if (longNameLength > 0) await measure(count, longNameLength);
}
