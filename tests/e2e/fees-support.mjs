// Steps the fee pages' end-to-end tests share: sign in through the real screen, open a view
// from the menu, seed students and payments through the SQL service, read what the page drew.

import { By, Key, until } from "selenium-webdriver";

export { signIn } from "./session.mjs";

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Opens a view from the sidebar, opening its section first when it is folded.
export async function openView(app, viewKey) {
  const { driver } = app;
  const entry = By.css(`.sidebar [data-view-key="${viewKey}"]`);
  if ((await driver.findElements(entry)).length === 0) {
    const sections = await driver.findElements(By.css(".nav-section[data-open=false] .nav-section-header"));
    for (const header of sections) {
      await header.click();
      if ((await driver.findElements(entry)).length > 0) break;
    }
  }
  await driver.findElement(entry).click();
  await driver.wait(until.elementLocated(By.css(`.dashboard-view[data-view-key="${viewKey}"]`)), 5000);
}

export async function addStudent(app, { name, course = "DCA", phone = "9000000000", fee }) {
  const result = await app.sql(
    "INSERT INTO students (full_name, contact_number, course, admission_date, total_fee) VALUES ($1, $2, $3, '2026-01-10', $4)",
    [name, phone, course, fee],
  );
  return result[1];
}

export async function addPayment(app, studentId, amount, mode = "Cash", date = "2026-02-01T10:00:00.000Z") {
  const result = await app.sql(
    "INSERT INTO fees (student_id, amount, payment_mode, payment_date, sync_status) VALUES ($1, $2, $3, $4, 'pending')",
    [studentId, amount, mode, date],
  );
  return result[1];
}

// What the page shows in the elements `css` selects, read in one step (innerText, so blocks
// are on lines of their own), so a re-render between finding and reading cannot interfere.
export async function texts(app, css) {
  return app.driver.executeScript(
    "return Array.from(document.querySelectorAll(arguments[0]), (element) => element.innerText);",
    css,
  );
}

export async function textOf(app, css) {
  const [text] = await texts(app, css);
  if (text === undefined) throw new Error(`nothing on the page matches ${css}`);
  return text;
}

// Waits until `probe` answers something other than undefined/false and answers that.
export async function eventually(probe, timeoutMs = 5000, what = "the condition") {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await probe();
    if (last !== undefined && last !== false) return last;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
}

// The message boxes and questions the page asked for, in order (the scripted dialog layer logs
// each request).
export function dialogMessages(app) {
  return app.dialogs
    .requests()
    .filter((request) => request.kind === "message")
    .map((request) => request.message);
}

// Sets a controlled React field the way typing does.
export async function replaceText(app, css, text) {
  const field = await app.driver.findElement(By.css(css));
  // Selecting and deleting goes through input events, which a controlled field listens to.
  await field.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  if (text !== "") await field.sendKeys(text);
}

export async function chooseOption(app, selectCss, value) {
  await app.driver.executeScript(
    `const select = document.querySelector(arguments[0]);
     const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
     setter.call(select, arguments[1]);
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
    selectCss,
    value,
  );
}
