// Steps the fee pages' end-to-end tests share: seed students and payments through the SQL
// service and read what the page drew; the steps every test shares come from session.mjs.

import { sleep } from "./session.mjs";

export { openView, replaceText, setValue, signIn, sleep, waitForBannerToClear } from "./session.mjs";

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
