// Steps the attendance register's end-to-end tests share: seeding courses, students and marks
// through the real SQL service, and reading and driving the register's sheet.

import { spawn } from "node:child_process";
import { By } from "selenium-webdriver";
import { bannerText as sharedBannerText, waitForBanner as waitForSharedBanner } from "./session.mjs";
import { eventually, openView, texts } from "./fees-support.mjs";

export const today = new Date().toISOString().slice(0, 10);

export const CREATE_ATTENDANCE = `CREATE TABLE IF NOT EXISTS attendance (
  id INTEGER PRIMARY KEY AUTOINCREMENT, student_id INTEGER NOT NULL, course TEXT NOT NULL,
  date TEXT NOT NULL, status TEXT NOT NULL, UNIQUE(student_id, course, date))`;

// ---- seeding through the real SQL service ----------------------------------------------------

export async function addCourse(app, title) {
  await app.sql("INSERT INTO courses (title, category, duration, fees) VALUES ($1, 'PGDCA', '3 Months', 5000)", [title]);
}

export async function addStudent(app, { name, course, phone = "9000000000", whatsapp = null }) {
  const [, id] = await app.sql(
    "INSERT INTO students (full_name, contact_number, whatsapp, course, admission_date, total_fee) VALUES ($1, $2, $3, $4, '2026-01-10', 5000)",
    [name, phone, whatsapp, course],
  );
  return id;
}

export async function addMarks(app, rows) {
  await app.sql(CREATE_ATTENDANCE);
  for (const [studentId, course, date, status] of rows) {
    await app.sql("INSERT INTO attendance (student_id, course, date, status) VALUES ($1, $2, $3, $4)", [studentId, course, date, status]);
  }
}

export const storedDay = (app, course, date) =>
  app.select("SELECT student_id, status FROM attendance WHERE course = $1 AND date = $2 ORDER BY student_id", [course, date]);

// ---- reading and driving the register --------------------------------------------------------

export async function openRegister(app) {
  await openView(app, "Attendance");
  await eventually(async () => (await texts(app, "select[name=attendance-course] option")).length > 1, 10000, "the course choices");
}

// The sheet as drawn: its course and day, and per row name, phone, mark, badge text, badge and
// row colours; read in one step so a redraw cannot fall between the rows.
export async function readSheet(app) {
  return app.driver.executeScript(`
    const sheet = document.querySelector(".attendance-sheet");
    const prompt = document.querySelector(".attendance-prompt");
    const save = document.querySelector("[data-action=save-attendance]");
    return {
      course: sheet ? sheet.dataset.course : null,
      date: sheet ? sheet.dataset.date : null,
      prompt: prompt ? prompt.innerText.trim() : null,
      saveEnabled: save ? !save.disabled : null,
      rows: [...document.querySelectorAll(".attendance-table tbody tr[data-student-id]")].map((row) => {
        const badge = row.querySelector(".attendance-absences span");
        return {
          id: Number(row.dataset.studentId),
          name: row.querySelector(".attendance-name").innerText.trim(),
          phone: row.querySelector(".attendance-phone").innerText.trim(),
          mark: row.dataset.mark,
          pressed: [...row.querySelectorAll("button[aria-pressed=true]")].map((button) => button.innerText.trim()),
          badge: badge.innerText.trim(),
          badgeColours: [getComputedStyle(badge).backgroundColor, getComputedStyle(badge).color, getComputedStyle(badge).borderTopColor],
          rowBackground: getComputedStyle(row).backgroundColor,
        };
      }),
    };`);
}

export async function waitForSheet(app, course, date, predicate = () => true, what = `the sheet of ${course} on ${date}`) {
  return eventually(async () => {
    const sheet = await readSheet(app);
    return sheet.course === course && sheet.date === date && !sheet.rows.some((row) => row.mark === undefined) && predicate(sheet) ? sheet : false;
  }, 15000, what);
}

export async function setDate(app, date) {
  await app.driver.executeScript(
    `const field = document.querySelector("input[name=attendance-date]");
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, arguments[0]);
     field.dispatchEvent(new Event("input", { bubbles: true }));`,
    date,
  );
}

export async function markStudent(app, studentId, label) {
  await app.driver.findElement(By.xpath(`//tr[@data-student-id='${studentId}']//button[normalize-space()='${label}']`)).click();
}

export async function clickButton(app, label) {
  await app.driver.findElement(By.xpath(`//div[contains(@class,'attendance-register')]//button[normalize-space()='${label}']`)).click();
}

export async function bannerText(app) {
  return sharedBannerText(app, ".attendance-register");
}

export async function waitForBanner(app, expected) {
  await waitForSharedBanner(app, ".attendance-register", expected);
}

export async function save(app) {
  await clickButton(app, "Save Attendance");
  await waitForBanner(app, "✅ Attendance saved successfully!");
}

export const GREEN = ["rgb(220, 252, 231)", "rgb(21, 128, 61)", "rgb(134, 239, 172)"];
export const AMBER = ["rgb(254, 248, 238)", "rgb(180, 83, 9)", "rgb(253, 230, 138)"];
export const RED = ["rgb(254, 226, 226)", "rgb(185, 28, 28)", "rgb(252, 165, 165)"];
export const ABSENT_ROW = "rgb(255, 241, 242)";

// Another program takes the database's write lock; on a rollback-journal file that keeps every
// reader out until it lets go.
export async function holdDatabase(path) {
  const holder = spawn("sqlite3", [path], { stdio: ["pipe", "pipe", "pipe"] });
  let output = "";
  holder.stdout.on("data", (chunk) => (output += chunk));
  holder.stdin.write("BEGIN EXCLUSIVE;\nUPDATE courses SET fees = fees;\n.print locked\n");
  await eventually(async () => output.includes("locked"), 5000, "the lock");
  return {
    async release() {
      holder.stdin.end("ROLLBACK;\n.quit\n");
      await new Promise((done) => holder.on("exit", done));
    },
    kill: () => holder.kill(),
  };
}
