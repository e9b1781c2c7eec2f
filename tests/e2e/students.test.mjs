// The admission form and the student directory in the real program.

import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { resizeWindow } from "./layout.mjs";
import { iconsWithoutGlyphs, openView, pageSettled, replaceText, setValue, signIn, sleep, veilOf, waitForBanner, waitForBannerToClear, xpathText } from "./session.mjs";

// The program inherits this zone: east of UTC a stored date shows as the same day.
process.env.TZ = "Asia/Kolkata";

// ---- driving the page ----------------------------------------------------------------------

async function valueOf(root, name) {
  return (await root.findElement(By.name(name))).getAttribute("value");
}

// The colours a form draws its fee field and its phone field in: the fee is highlighted in
// green, the phone, like every other field, is not.
async function feeHighlight(app, formCss) {
  return app.driver.executeScript(
    `const paint = (name) => {
       const style = getComputedStyle(document.querySelector(arguments[0] + " [name=" + name + "]"));
       return { border: style.borderTopColor, background: style.backgroundColor };
     };
     return { fee: paint("total_fee"), phone: paint("contact_number") };`,
    formCss,
  );
}

const green = { border: "rgb(16, 185, 129)", background: "rgb(240, 253, 244)" };

async function optionTexts(select) {
  return select.getDriver().executeScript("return [...arguments[0].options].map((option) => option.text)", select);
}

// ---- the scripted native dialogs -----------------------------------------------------------

// Waits for the next message box after `seen` requests, answers it and gives back its text.
async function nextMessage(app, seen, answer = "Ok") {
  const request = (await app.dialogs.waitForRequests(seen + 1))[seen];
  app.dialogs.queue(answer);
  return request.message;
}

// ---- pictures ------------------------------------------------------------------------------

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// A colour gradient as an RGB PNG file of the given size.
function writePng(path, width, height) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    const line = y * (width * 3 + 1);
    for (let x = 0; x < width; x++) {
      raw[line + 1 + x * 3] = (x * 255) / width;
      raw[line + 2 + x * 3] = (y * 255) / height;
      raw[line + 3 + x * 3] = 128;
    }
  }
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  writeFileSync(path, Buffer.concat([signature, pngChunk("IHDR", header), pngChunk("IDAT", deflateSync(raw)), pngChunk("IEND", Buffer.alloc(0))]));
  return path;
}

// The pixel size written in a JPEG's start-of-frame segment.
function jpegSize(dataUrl) {
  const prefix = "data:image/jpeg;base64,";
  assert.ok(dataUrl.startsWith(prefix), `a JPEG data URL, not ${dataUrl.slice(0, 40)}`);
  const bytes = Buffer.from(dataUrl.slice(prefix.length), "base64");
  for (let at = 2; at < bytes.length; ) {
    const marker = bytes[at + 1];
    const length = bytes.readUInt16BE(at + 2);
    if (marker >= 0xc0 && marker <= 0xc3) return { width: bytes.readUInt16BE(at + 7), height: bytes.readUInt16BE(at + 5) };
    at += 2 + length;
  }
  throw new Error("no frame header in the JPEG");
}

const tinyPhoto =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";

// ---- the admission form --------------------------------------------------------------------

test("an admission with a photo, the WhatsApp fallback, the inline course creator and the reset", async () => {
  const pictures = mkdtempSync(join(tmpdir(), "qvx-photos-"));
  const landscape = writePng(join(pictures, "landscape.png"), 640, 480);
  const notAnImage = join(pictures, "notes.png");
  writeFileSync(notAnImage, "this is not a picture");

  const app = await launchApp();
  const { driver } = app;
  try {
    await signIn(app);
    await openView(app, "Student Admission");
    const form = await driver.wait(until.elementLocated(By.css(".admission__form")), 10000);

    // An empty course table: only the empty entry and no fee.
    const course = await form.findElement(By.name("course"));
    await driver.wait(async () => (await valueOf(form, "admission_date")) !== "", 5000);
    assert.deepEqual(await optionTexts(course), ["-- Select Block --"]);
    assert.equal(await valueOf(form, "total_fee"), "");
    assert.equal(await valueOf(form, "batch_time"), "10:00 AM - 11:00 AM");
    const admissionColours = await feeHighlight(app, ".admission__form");
    assert.deepEqual(admissionColours.fee, green);
    assert.notDeepEqual(admissionColours.phone, green);
    assert.equal(await valueOf(form, "admission_date"), new Date().toISOString().slice(0, 10));

    // The course select has a label of its own; the creator's button stands beside it, so a
    // click on the caption chooses the select and opens nothing.
    const courseLabel = await driver.findElement(By.xpath("//label[normalize-space(.)='Selected Target Course *']"));
    assert.equal(await driver.executeScript("return arguments[0].control === arguments[1]", courseLabel, course), true, "the label names the select");
    assert.equal(await driver.executeScript("return arguments[0].querySelector('button') === null", courseLabel), true, "no button inside the label");
    await courseLabel.click();
    assert.equal(await driver.executeScript("return document.activeElement === arguments[0]", course), true, "the caption focuses the select");
    await pageSettled(app);
    assert.equal((await driver.findElements(By.css("form.course-creator"))).length, 0, "the caption opens no creator");

    // The inline creator adds a course, stores it trimmed and selects it with its fee.
    const openCreator = async () => {
      await driver.findElement(By.xpath("//button[normalize-space(.)='+ Add New Course']")).click();
      return driver.wait(until.elementLocated(By.css("form.course-creator")), 5000);
    };
    let creator = await openCreator();

    // A title of blanks only is refused, said so, and nothing is written; the panel stays.
    await replaceText(app, await creator.findElement(By.name("newCourseTitle")), "   ");
    await replaceText(app, await creator.findElement(By.name("newCourseFees")), "4500");
    const blankSeen = app.dialogs.requests().length;
    await creator.findElement(By.xpath(".//button[.='Save & Select']")).click();
    assert.equal(
      await nextMessage(app, blankSeen),
      "Failed to add course. Make sure the title isn't a duplicate!\nA course title of blanks only is no title.",
    );
    assert.equal((await app.select("SELECT count(*) AS n FROM courses"))[0].n, 0);
    assert.equal((await driver.findElements(By.css("form.course-creator"))).length, 1, "the creator stays open");

    await replaceText(app, await creator.findElement(By.name("newCourseTitle")), "  Python Basics ");
    await setValue(app, await creator.findElement(By.name("newCourseDuration")), "6 Months");
    await replaceText(app, await creator.findElement(By.name("newCourseFees")), "4500");
    await creator.findElement(By.xpath(".//button[.='Save & Select']")).click();
    await waitForBanner(app, ".admission", "✅ New course successfully added to the curriculum!");
    assert.equal((await driver.findElements(By.css("form.course-creator"))).length, 0, "the creator closed");
    assert.equal(await valueOf(form, "course"), "Python Basics");
    assert.equal(await valueOf(form, "total_fee"), "4500");
    assert.deepEqual(await app.select("SELECT title, category, duration, fees FROM courses"), [
      { title: "Python Basics", category: "Short-term Certificate", duration: "6 Months", fees: 4500 },
    ]);

    // The same title again is refused with a message box; the panel keeps its draft.
    creator = await openCreator();
    assert.equal(await valueOf(creator, "newCourseTitle"), "", "the creator's draft was reset after the save");
    await replaceText(app, await creator.findElement(By.name("newCourseTitle")), "Python Basics");
    await replaceText(app, await creator.findElement(By.name("newCourseFees")), "100");
    const seen = app.dialogs.requests().length;
    await creator.findElement(By.xpath(".//button[.='Save & Select']")).click();
    assert.equal(await nextMessage(app, seen), "Failed to add course. Make sure the title isn't a duplicate!");
    assert.equal(await valueOf(creator, "newCourseTitle"), "Python Basics");
    assert.equal((await app.select("SELECT count(*) AS n FROM courses"))[0].n, 1);

    // Cancel only closes; the typed draft shows again when the panel reopens.
    await creator.findElement(By.xpath(".//button[.='Cancel']")).click();
    assert.equal((await driver.findElements(By.css("form.course-creator"))).length, 0);
    creator = await openCreator();
    assert.equal(await valueOf(creator, "newCourseTitle"), "Python Basics");
    await replaceText(app, await creator.findElement(By.name("newCourseTitle")), "Advanced Excel");
    await replaceText(app, await creator.findElement(By.name("newCourseFees")), "3000");
    await creator.findElement(By.xpath(".//button[.='Save & Select']")).click();
    await waitForBanner(app, ".admission", "✅ New course successfully added to the curriculum!");
    await driver.wait(async () => (await optionTexts(course)).length === 3, 5000, "the second course in the list");
    assert.deepEqual(await optionTexts(course), ["-- Select Block --", "Advanced Excel", "Python Basics"]);
    assert.equal(await valueOf(form, "course"), "Advanced Excel");
    assert.equal(await valueOf(form, "total_fee"), "3000");
    // The banner above the long form goes while the fields below are filled; the submit waits for it.
    await waitForBannerToClear(app, ".admission");

    // Choosing a course fills its fee; the empty entry empties it.
    await setValue(app, course, "Python Basics");
    assert.equal(await valueOf(form, "total_fee"), "4500");
    await setValue(app, course, "");
    assert.equal(await valueOf(form, "total_fee"), "");
    await setValue(app, course, "Python Basics");

    // A file that is not a picture sets no photo; a picture is reduced to a 300 px JPEG.
    const fileInput = async () => form.findElement(By.css("input[type=file]"));
    await (await fileInput()).sendKeys(notAnImage);
    await pageSettled(app);
    assert.equal((await form.findElements(By.css(".photo-picker__image"))).length, 0);
    await (await fileInput()).sendKeys(landscape);
    await driver.wait(until.elementLocated(By.css(".admission__form .photo-picker__image")), 5000);

    await replaceText(app, await form.findElement(By.name("full_name")), "  Tovan Brelik ");
    await replaceText(app, await form.findElement(By.name("guardian_name")), "Arel Brelik");
    await setValue(app, await form.findElement(By.name("dob")), "2004-05-06");
    await setValue(app, await form.findElement(By.name("gender")), "Female");
    await replaceText(app, await form.findElement(By.name("contact_number")), " 9876543210 ");
    await replaceText(app, await form.findElement(By.name("whatsapp")), "   ");
    await replaceText(app, await form.findElement(By.name("address")), " 12 Mill Road, Varnel ");
    await replaceText(app, await form.findElement(By.name("education")), "12th");
    await setValue(app, await form.findElement(By.name("category")), "OBC");
    await setValue(app, await form.findElement(By.name("batch_time")), "06:00 PM - 07:00 PM");
    await setValue(app, await form.findElement(By.name("admission_date")), "2026-01-15");
    await form.findElement(By.css("button[type=submit]")).click();
    await waitForBanner(app, ".admission", "🎉 Student enrollment processed and synced successfully!");

    const [student] = await app.select("SELECT * FROM students");
    assert.equal(student.full_name, "Tovan Brelik");
    assert.equal(student.guardian_name, "Arel Brelik");
    assert.equal(student.dob, "2004-05-06");
    assert.equal(student.gender, "Female");
    assert.equal(student.contact_number, "9876543210");
    assert.equal(student.whatsapp, "9876543210", "a blank WhatsApp number falls back to the primary phone");
    assert.equal(student.address, "12 Mill Road, Varnel");
    assert.equal(student.education, "12th");
    assert.equal(student.prev_course, "");
    assert.equal(student.medium, "Hindi");
    assert.equal(student.category, "OBC");
    assert.equal(student.bpl, "No");
    assert.equal(student.course, "Python Basics");
    assert.equal(student.batch_time, "06:00 PM - 07:00 PM");
    assert.equal(student.admission_date, "2026-01-15");
    assert.equal(student.total_fee, 4500);
    assert.equal(student.sync_status, "pending");
    assert.deepEqual(jpegSize(student.photo), { width: 300, height: 225 });
    assert.equal((await app.select("SELECT count(*) AS n FROM fees"))[0].n, 0, "admission writes no payment");

    // The form is reset: the first course of the list, today's date, no photo.
    assert.equal(await valueOf(form, "full_name"), "");
    assert.equal(await valueOf(form, "contact_number"), "");
    assert.equal(await valueOf(form, "gender"), "Male");
    assert.equal(await valueOf(form, "category"), "General");
    assert.equal(await valueOf(form, "course"), "Advanced Excel");
    assert.equal(await valueOf(form, "total_fee"), "3000");
    assert.equal(await valueOf(form, "batch_time"), "10:00 AM - 11:00 AM");
    assert.equal(await valueOf(form, "admission_date"), new Date().toISOString().slice(0, 10));
    assert.equal((await form.findElements(By.css(".photo-picker__image"))).length, 0);
    await waitForBannerToClear(app, ".admission");

    // A given WhatsApp number is stored trimmed; the same person twice gives two students.
    for (let round = 0; round < 2; round++) {
      await replaceText(app, await form.findElement(By.name("full_name")), "Mira Sen");
      await replaceText(app, await form.findElement(By.name("guardian_name")), "Raj Sen");
      await setValue(app, await form.findElement(By.name("dob")), "2003-02-01");
      await replaceText(app, await form.findElement(By.name("contact_number")), "9000000001");
      await replaceText(app, await form.findElement(By.name("whatsapp")), " 9111111111 ");
      await replaceText(app, await form.findElement(By.name("address")), "Lake View");
      await form.findElement(By.css("button[type=submit]")).click();
      await waitForBanner(app, ".admission", "🎉 Student enrollment processed and synced successfully!");
      await waitForBannerToClear(app, ".admission");
    }
    const mira = await app.select("SELECT whatsapp, course, total_fee, photo FROM students WHERE full_name = 'Mira Sen'");
    assert.equal(mira.length, 2);
    assert.deepEqual(mira[0], { whatsapp: "9111111111", course: "Advanced Excel", total_fee: 3000, photo: "" });
  } finally {
    await app.quit();
  }
});

// ---- the student directory -----------------------------------------------------------------

const seedStudents = [
  // id 1: paid in full by two payments
  { name: "Asha Verma", phone: "9876500001", course: "Tally Prime", admitted: "2024-01-15", fee: 6000, payments: [4000, 2000], photo: tinyPhoto },
  // id 2: owes, two payments
  { name: "ravi kant", phone: "9123456789", course: "Python Basics", admitted: "2024-01-15", fee: 9000, payments: [1500, 1500], photo: "" },
  // id 3: owes, no payments, end of month
  { name: "Zoya Khan", phone: "9988776655", course: "Tally Prime", admitted: "2024-01-31", fee: 4000, payments: [], photo: "" },
  // id 4: overpaid
  { name: "Dev Patel", phone: "9000011111", course: "Web Design", admitted: "2025-01-31", fee: 3000, payments: [3500], photo: "" },
];

async function seedDirectory(app) {
  for (const student of seedStudents) {
    const { lastInsertId } = await insertStudent(app, student);
    for (const amount of student.payments) {
      await app.sql("INSERT INTO fees (student_id, amount, payment_mode, payment_date, sync_status) VALUES ($1, $2, 'Cash', '2024-02-01T10:00:00.000Z', 'pending')", [lastInsertId, amount]);
    }
  }
}

// Signed in, with the four students above, in the directory.
async function openSeededDirectory(app) {
  await signIn(app);
  await seedDirectory(app);
  await openView(app, "Student Directory");
  await waitForLines(app, (list) => list.length === 4, "four students");
}

async function insertStudent(app, student) {
  const [rowsAffected, lastInsertId] = await app.sql(
    `INSERT INTO students (full_name, guardian_name, dob, gender, contact_number, whatsapp, address, education, prev_course,
       medium, category, bpl, disability, course, batch_time, admission_date, total_fee, photo, sync_status)
     VALUES ($1, 'Guardian of ' || $1, '2002-03-05', 'Male', $2, $2, 'Main Street', '', 'None', 'English', 'SC', 'No', 'No',
       $3, '10:00 AM - 11:00 AM', $4, $5, $6, 'synced')`,
    [student.name, student.phone, student.course, student.admitted, student.fee, student.photo],
  );
  assert.equal(rowsAffected, 1);
  return { lastInsertId };
}

async function directoryLines(app) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll(".directory__table tbody tr")].map((row) =>
       [...row.querySelectorAll("td")].slice(0, 5).map((cell) => cell.innerText.replace(/\\s+/g, " ").trim()));`,
  );
}

async function waitForLines(app, predicate, what) {
  let last;
  await app.driver
    .wait(async () => predicate((last = await directoryLines(app))), 10000)
    .catch(() => {
      throw new Error(`${what}: the table read ${JSON.stringify(last)}`);
    });
  return last;
}

async function rowButton(app, name, tooltip) {
  return app.driver.findElement(
    By.xpath(`//table[contains(@class,'directory__table')]//tr[.//span[contains(@class,'directory__full-name')][.=${xpathText(name)}]]//button[@title=${xpathText(tooltip)}]`),
  );
}

const noMatchLine = [["No students match your filters, or database is empty."]];

test("the directory lists, filters, searches and shows a profile", async () => {
  const app = await launchApp();
  const { driver } = app;
  try {
    await signIn(app);
    await openView(app, "Student Directory");
    await waitForLines(app, (lines) => JSON.stringify(lines) === JSON.stringify(noMatchLine), "the empty directory");

    await seedDirectory(app);
    await openView(app, "Dashboard");
    await openView(app, "Student Directory");
    const lines = await waitForLines(app, (list) => list.length === 4, "four students");
    assert.deepEqual(lines, [
      ["STU-004", "Dev Patel", "Web Design", "9000011111", "Fully Paid"],
      ["STU-003", "Zoya Khan", "Tally Prime", "9988776655", "Dues: ₹4,000 Due: 2 Mar 2024 Chat"],
      ["STU-002", "ravi kant", "Python Basics", "9123456789", "Dues: ₹6,000 Due: 15 Apr 2024 Chat"],
      ["STU-001", "Asha Verma", "Tally Prime", "9876500001", "Fully Paid"],
    ]);
    // The rows' icons, the chat button's brand icon among them, and the sidebar's.
    assert.deepEqual(await iconsWithoutGlyphs(app), []);
    // The photo is read once its avatar is on screen (in the default window the fourth row
    // stands below the first screen).
    await driver.executeScript(`document.querySelectorAll(".directory__table tr[data-student-id]")[3].scrollIntoView({ block: "center" })`);
    const avatars = () =>
      driver.executeScript(
        `return [...document.querySelectorAll(".directory__avatar")].map((avatar) => avatar.querySelector("img") ? avatar.querySelector("img").src : "icon")`,
      );
    await driver.wait(async () => (await avatars())[3] !== "icon", 5000, "the avatar's photo");
    assert.deepEqual(await avatars(), ["icon", "icon", "icon", tinyPhoto]);

    const toolbar = await driver.findElement(By.css(".directory__toolbar"));
    const courseFilter = await toolbar.findElement(By.name("courseFilter"));
    const feeFilter = await toolbar.findElement(By.name("feeStateFilter"));
    const search = await toolbar.findElement(By.name("search"));
    assert.deepEqual(await optionTexts(courseFilter), ["All Courses", "Web Design", "Tally Prime", "Python Basics"]);
    assert.deepEqual(await optionTexts(feeFilter), ["All Fee Status", "Fully Paid", "Dues Pending"]);
    assert.equal(await search.getAttribute("placeholder"), "Search name, phone...");

    const names = async () => (await directoryLines(app)).map((line) => (line.length === 1 ? line[0] : line[1]));
    const cases = [
      { course: "Tally Prime", fee: "All", text: "", shown: ["Zoya Khan", "Asha Verma"] },
      { course: "Tally Prime", fee: "Pending", text: "", shown: ["Zoya Khan"] },
      { course: "All", fee: "Paid", text: "", shown: ["Dev Patel", "Asha Verma"] },
      { course: "All", fee: "All", text: "RAVI", shown: ["ravi kant"] },
      { course: "All", fee: "All", text: "PYTHON", shown: ["ravi kant"] },
      { course: "All", fee: "All", text: "98765", shown: ["Asha Verma"] },
      { course: "All", fee: "All", text: " kant", shown: ["ravi kant"] },
      { course: "All", fee: "Paid", text: "tally", shown: ["Asha Verma"] },
      { course: "Web Design", fee: "Pending", text: "", shown: [] },
    ];
    for (const { course, fee, text, shown } of cases) {
      await setValue(app, courseFilter, course);
      await setValue(app, feeFilter, fee);
      await replaceText(app, search, text);
      const expected = shown.length === 0 ? ["No students match your filters, or database is empty."] : shown;
      await driver.wait(async () => JSON.stringify(await names()) === JSON.stringify(expected), 5000).catch(async () => {
        throw new Error(`${course}/${fee}/"${text}" showed ${JSON.stringify(await names())}`);
      });
    }
    await setValue(app, courseFilter, "All");
    await setValue(app, feeFilter, "All");
    await setValue(app, search, "");
    await waitForLines(app, (list) => list.length === 4, "every student again");

    // The profile of a student with dues.
    await (await rowButton(app, "ravi kant", "View Profile")).click();
    const profile = await driver.wait(until.elementLocated(By.css("[role=dialog].profile")), 5000);
    assert.deepEqual(await veilOf(app, "[role=dialog].profile"), { shade: "rgba(0, 0, 0, 0.6)", covers: true }, "the profile's veil");
    assert.equal(await profile.findElement(By.css(".profile__name")).getText(), "ravi kant");
    assert.equal((await profile.findElement(By.css(".profile__line")).getText()).replace(/\s+/g, " "), "ID: STU-002 | Enrolled: 15/1/2024");
    const badges = await profile.findElements(By.css(".profile__badges > span"));
    assert.deepEqual(await Promise.all(badges.map((badge) => badge.getText())), ["Python Basics (₹9,000)", "Dues: ₹6,000"]);
    const details = await driver.executeScript(
      `return [...document.querySelectorAll(".profile__grid > div")].map((cell) =>
         [cell.querySelector(".profile__caption").textContent, cell.querySelector(".profile__value").textContent]);`,
    );
    assert.deepEqual(details, [
      ["Father/Husband Name", "Guardian of ravi kant"],
      ["Date of Birth", "5/3/2002"],
      ["Gender", "Male"],
      ["Primary Phone", "9123456789"],
      ["WhatsApp", "9123456789"],
      ["Batch Time", "10:00 AM - 11:00 AM"],
      ["Full Address", "Main Street"],
      ["Highest Education", "N/A"],
      ["Medium", "English"],
      ["Previous Course", "None"],
      ["Category", "SC"],
      ["BPL", "No"],
      ["Disability", "No"],
    ]);
    await profile.findElement(By.css("button[aria-label=Close]")).click();
    await driver.wait(async () => (await driver.findElements(By.css("[role=dialog]"))).length === 0, 5000);

    // A fully paid student's profile shows the photo and the paid badge.
    await (await rowButton(app, "Asha Verma", "View Profile")).click();
    const paidProfile = await driver.wait(until.elementLocated(By.css("[role=dialog].profile")), 5000);
    await driver.wait(until.elementLocated(By.css(".profile__photo img")), 5000);
    const paidBadges = await paidProfile.findElements(By.css(".profile__badges > span"));
    assert.equal(await paidBadges[1].getText(), "Fully Paid");
    await paidProfile.findElement(By.css("button[aria-label=Close]")).click();
  } finally {
    await app.quit();
  }
});

test("an edit marks the student pending; deletes remove payments with the student or nothing at all", async () => {
  const app = await launchApp();
  const { driver } = app;
  try {
    await openSeededDirectory(app);

    // Edit: the draft starts as the row; a cleared fee saves 0 and the student goes pending.
    await (await rowButton(app, "Zoya Khan", "Edit Student")).click();
    const editor = await driver.wait(until.elementLocated(By.css("[role=dialog] form.student-edit")), 5000);
    assert.equal(await driver.findElement(By.css("[role=dialog] .edit__title")).getText(), "Edit Student Profile: Zoya Khan");
    assert.deepEqual(await veilOf(app, "[role=dialog]"), { shade: "rgba(0, 0, 0, 0.6)", covers: true }, "the edit form's veil");
    assert.equal(await valueOf(editor, "course"), "Tally Prime");
    assert.equal(await valueOf(editor, "total_fee"), "4000");
    const editColours = await feeHighlight(app, "form.student-edit");
    assert.deepEqual(editColours.fee, green);
    assert.notDeepEqual(editColours.phone, green);

    // In the default window the form is taller than the dialog may be (90 % of the window): the
    // card scrolls, not the veil, and scrolled to its end it still shows its heading at its top
    // with nothing of the form above it. Neither the menu nor the page area draws a scroll bar
    // across the open dialog.
    const dialogBoxes = () =>
      driver.executeScript(`
        const card = document.querySelector("[role=dialog]");
        const head = card.querySelector("h3").parentElement;
        card.scrollTop = card.scrollHeight;
        const cardBox = card.getBoundingClientRect();
        const headBox = head.getBoundingClientRect();
        const above = document.elementFromPoint(headBox.left + headBox.width / 2, headBox.top + 1);
        return {
          cardScrolls: card.scrollHeight > card.clientHeight && getComputedStyle(card).overflowY === "auto" && card.scrollTop > 0,
          withinNinetyPercent: cardBox.height <= window.innerHeight * 0.9 + 1,
          veilScrolls: card.parentElement.scrollHeight > card.parentElement.clientHeight + 1,
          headAtTop: Math.abs(headBox.top - cardBox.top) <= 1,
          headOnTop: head.contains(above),
          menu: getComputedStyle(document.querySelector(".sidebar-menu")).overflowY,
          page: getComputedStyle(document.querySelector(".dashboard-view")).overflowY,
        };`);
    assert.deepEqual(await dialogBoxes(), {
      cardScrolls: true,
      withinNinetyPercent: true,
      veilScrolls: false,
      headAtTop: true,
      headOnTop: true,
      menu: "hidden",
      page: "hidden",
    });
    await driver.executeScript(`document.querySelector("[role=dialog]").scrollTop = 0;`);
    await replaceText(app, await editor.findElement(By.name("full_name")), "Zoya Khan Mirza");
    assert.equal(await driver.findElement(By.css("[role=dialog] .edit__title")).getText(), "Edit Student Profile: Zoya Khan Mirza");
    await replaceText(app, await editor.findElement(By.name("contact_number")), "9555500000 ");
    // A cleared fee shows empty, so a figure typed next stands alone; it is saved as 0.
    await replaceText(app, await editor.findElement(By.name("total_fee")), "7500");
    assert.equal(await valueOf(editor, "total_fee"), "7500");
    await replaceText(app, await editor.findElement(By.name("total_fee")), "");
    assert.equal(await valueOf(editor, "total_fee"), "");
    await setValue(app, await editor.findElement(By.name("medium")), "Hindi");
    let seen = app.dialogs.requests().length;
    await editor.findElement(By.xpath(".//button[.='Save All Changes']")).click();
    assert.equal(await nextMessage(app, seen), "✅ Student profile updated!");
    await driver.wait(async () => (await driver.findElements(By.css("[role=dialog]"))).length === 0, 5000, "the editor closes");
    assert.deepEqual(
      await driver.executeScript(`return [".sidebar-menu", ".dashboard-view"].map((css) => getComputedStyle(document.querySelector(css)).overflowY);`),
      ["auto", "auto"],
      "the menu and the page area scroll again once the dialog is gone",
    );
    const [edited] = await app.select("SELECT full_name, contact_number, total_fee, medium, sync_status, photo FROM students WHERE id = 3");
    assert.deepEqual(edited, { full_name: "Zoya Khan Mirza", contact_number: "9555500000 ", total_fee: 0, medium: "Hindi", sync_status: "pending", photo: "" });
    await waitForLines(app, (list) => list.some((line) => line[1] === "Zoya Khan Mirza" && line[4] === "Fully Paid"), "the edited row");

    // An edit that changes nothing still marks the student pending, and keeps the stored photo
    // and the columns the list does not read.
    await (await rowButton(app, "Asha Verma", "Edit Student")).click();
    const second = await driver.wait(until.elementLocated(By.css("[role=dialog] form.student-edit")), 5000);
    seen = app.dialogs.requests().length;
    await second.findElement(By.xpath(".//button[.='Save All Changes']")).click();
    assert.equal(await nextMessage(app, seen), "✅ Student profile updated!");
    const [unchanged] = await app.select("SELECT sync_status, photo, total_fee, guardian_name, address, batch_time, category FROM students WHERE id = 1");
    assert.deepEqual(unchanged, {
      sync_status: "pending",
      photo: tinyPhoto,
      total_fee: 6000,
      guardian_name: "Guardian of Asha Verma",
      address: "Main Street",
      batch_time: "10:00 AM - 11:00 AM",
      category: "SC",
    });
    await driver.wait(async () => (await driver.findElements(By.css("[role=dialog]"))).length === 0, 5000);

    // A new photo picked in the edit form replaces the stored one.
    const pictures = mkdtempSync(join(tmpdir(), "qvx-photos-"));
    const portrait = writePng(join(pictures, "portrait.png"), 400, 1000);
    await (await rowButton(app, "Dev Patel", "Edit Student")).click();
    const third = await driver.wait(until.elementLocated(By.css("[role=dialog] form.student-edit")), 5000);
    await (await third.findElement(By.css("input[type=file]"))).sendKeys(portrait);
    await driver.wait(until.elementLocated(By.css("[role=dialog] .photo-picker__image")), 5000);
    seen = app.dialogs.requests().length;
    await third.findElement(By.xpath(".//button[.='Save All Changes']")).click();
    assert.equal(await nextMessage(app, seen), "✅ Student profile updated!");
    const [repictured] = await app.select("SELECT photo FROM students WHERE id = 4");
    assert.deepEqual(jpegSize(repictured.photo), { width: 120, height: 300 });
    await driver.wait(
      async () => (await driver.executeScript(`const img = document.querySelector("tr[data-student-id='4'] .directory__avatar img"); return img ? img.src : ""`)) === repictured.photo,
      5000,
      "the new photo in the list",
    );

    // Cancel on the delete question deletes nothing.
    const question = async () => driver.wait(until.elementLocated(By.css(".confirm-dialog")), 5000);
    await (await rowButton(app, "ravi kant", "Delete Student")).click();
    let dialog = await question();
    assert.equal(await dialog.findElement(By.css(".confirm-dialog-title")).getText(), "Delete Student?");
    assert.deepEqual(await veilOf(app, ".confirm-dialog"), { shade: "rgba(0, 0, 0, 0.7)", covers: true }, "the delete question's veil");
    const message = (await dialog.findElement(By.css(".confirm-dialog-message")).getText()).replace(/\s+/g, " ").trim();
    assert.equal(
      message,
      "Are you absolutely sure you want to permanently delete ravi kant? This will also erase all of their fee records. This action cannot be undone.",
    );
    await dialog.findElement(By.xpath(".//button[.='Cancel']")).click();
    await driver.wait(async () => (await driver.findElements(By.css(".confirm-dialog"))).length === 0, 5000);
    assert.equal((await app.select("SELECT count(*) AS n FROM fees WHERE student_id = 2"))[0].n, 2);

    // A delete that fails halfway leaves the student and every payment in place.
    await app.sql(
      "CREATE TRIGGER keep_ravi BEFORE DELETE ON students WHEN old.id = 2 BEGIN SELECT RAISE(ABORT, 'this student is protected'); END",
    );
    await (await rowButton(app, "ravi kant", "Delete Student")).click();
    dialog = await question();
    seen = app.dialogs.requests().length;
    await dialog.findElement(By.xpath(".//button[.='Yes, Delete']")).click();
    assert.equal(await nextMessage(app, seen), "❌ Failed to delete student.");
    assert.equal((await driver.findElements(By.css(".confirm-dialog"))).length, 1, "the question stays open");
    assert.equal((await app.select("SELECT count(*) AS n FROM students WHERE id = 2"))[0].n, 1);
    assert.equal((await app.select("SELECT count(*) AS n FROM fees WHERE student_id = 2"))[0].n, 2, "the payments were kept");
    await dialog.findElement(By.xpath(".//button[.='Cancel']")).click();
    await app.sql("DROP TRIGGER keep_ravi");

    // A delete of a student with payments removes both; the course filter on his course, now
    // gone from its entries, goes back to all courses.
    await setValue(app, await driver.findElement(By.name("courseFilter")), "Python Basics");
    await waitForLines(app, (list) => list.length === 1 && list[0][1] === "ravi kant", "only ravi kant");
    await (await rowButton(app, "ravi kant", "Delete Student")).click();
    dialog = await question();
    await dialog.findElement(By.xpath(".//button[.='Yes, Delete']")).click();
    await driver.wait(async () => (await driver.findElements(By.css(".confirm-dialog"))).length === 0, 5000, "the question closes");
    await waitForLines(app, (list) => list.length === 3 && !list.some((line) => line[1] === "ravi kant"), "the others, ravi kant gone");
    assert.equal(await valueOf(driver, "courseFilter"), "All");
    assert.deepEqual(await optionTexts(await driver.findElement(By.name("courseFilter"))), ["All Courses", "Web Design", "Tally Prime"]);
    assert.equal((await app.select("SELECT count(*) AS n FROM students WHERE id = 2"))[0].n, 0);
    assert.equal((await app.select("SELECT count(*) AS n FROM fees WHERE student_id = 2"))[0].n, 0);
    assert.equal((await app.select("SELECT count(*) AS n FROM fees"))[0].n, 3, "other students' payments stay");
  } finally {
    await app.quit();
  }
});

// The profile and the edit form open on the student's row read afresh: of two clicks before the
// first has answered only the later one opens, and a student gone since the list was read is said
// to be gone, the list then read again.
test("the profile and the edit form open on the student as stored, the later of two clicks alone", async () => {
  const app = await launchApp();
  const { driver } = app;
  try {
    await openSeededDirectory(app);

    await app.sql("UPDATE students SET address = 'Hill Road' WHERE id = 3");
    await driver.executeScript(
      `const button = (name, title) => [...document.querySelectorAll(".directory__table tr")]
         .find((row) => row.querySelector(".directory__full-name")?.textContent === name)
         .querySelector("button[title='" + title + "']");
       button("Asha Verma", "Edit Student").click();
       button("Zoya Khan", "View Profile").click();`,
    );
    const profile = await driver.wait(until.elementLocated(By.css("[role=dialog].profile")), 5000);
    assert.equal(await profile.findElement(By.css(".profile__name")).getText(), "Zoya Khan");
    const address = await driver.executeScript(
      `return [...document.querySelectorAll(".profile__grid > div")].find((cell) => cell.querySelector(".profile__caption").textContent === "Full Address")
         .querySelector(".profile__value").textContent;`,
    );
    assert.equal(address, "Hill Road", "the address stored after the list was read");
    await pageSettled(app);
    assert.equal((await driver.findElements(By.css("form.student-edit"))).length, 0, "the earlier click's edit form stays closed");
    await profile.findElement(By.css("button[aria-label=Close]")).click();
    await driver.wait(async () => (await driver.findElements(By.css("[role=dialog]"))).length === 0, 5000);

    await app.sql("DELETE FROM fees WHERE student_id = 4");
    await app.sql("DELETE FROM students WHERE id = 4");
    const seen = app.dialogs.requests().length;
    await (await rowButton(app, "Dev Patel", "Edit Student")).click();
    assert.equal(await nextMessage(app, seen), "Database Error: the student is no longer in the database");
    await waitForLines(app, (list) => list.length === 3 && !list.some((line) => line[1] === "Dev Patel"), "the list read again without Dev Patel");
    assert.equal((await driver.findElements(By.css("form.student-edit"))).length, 0, "no edit form for a student who is gone");
  } finally {
    await app.quit();
  }
});

// A name of one 60-letter word cannot wrap: in a wide window it alone makes the directory wider
// than its box, which then scrolls sideways inside itself while every row's fee status and actions
// stay at its right edge, wherever it is scrolled to. Once a search leaves the word out the list
// fits its box again, and scrolls again when it comes back.
test("the directory keeps every row's controls at its edge while a 60-letter name makes it scroll sideways", async () => {
  const app = await launchApp();
  const { driver } = app;
  const original = await driver.manage().window().getRect();
  try {
    await signIn(app);
    await seedDirectory(app);
    const oneWord = "Venkatanarasimharajuvaripetasubrahmanyalakshminarayanachowda";
    await insertStudent(app, { name: oneWord, phone: "9000022222", course: "Tally Prime", admitted: "2024-03-01", fee: 5000, photo: "" });
    await resizeWindow(app, { width: 1280, height: 800 });
    await openView(app, "Student Directory");
    await waitForLines(app, (list) => list.length === 5, "five students");
    // Whether the list's box scrolls sideways, and the controls outside it at each sideways place.
    const stand = () =>
      driver.executeScript(
        `const box = document.querySelector(".directory__table").parentElement;
         const outside = (at) => {
           box.scrollLeft = at;
           const edge = box.getBoundingClientRect();
           const left = edge.left + box.clientLeft;
           const right = left + box.clientWidth;
           return [...box.querySelectorAll("tbody button")].filter((button) => {
             const r = button.getBoundingClientRect();
             return r.left < left - 0.5 || r.right > right + 0.5;
           }).length;
         };
         const farthest = box.scrollWidth - box.clientWidth;
         const result = { scrolls: farthest > 1, outside: [outside(0), outside(Math.round(farthest / 2)), outside(farthest)] };
         box.scrollLeft = 0;
         const name = [...document.querySelectorAll(".directory__full-name")].find((span) => span.textContent === arguments[0]);
         result.nameOnOneLine = name ? name.getClientRects().length === 1 : null;
         return result;`,
        oneWord,
      );
    assert.deepEqual(await stand(), { scrolls: true, outside: [0, 0, 0], nameOnOneLine: true }, "the long word scrolls the box, the controls stay in it");

    const search = await driver.findElement(By.css(".directory__toolbar input[name=search]"));
    await replaceText(app, search, "Zoya");
    await waitForLines(app, (list) => list.length === 1, "Zoya Khan alone");
    assert.deepEqual(await stand(), { scrolls: false, outside: [0, 0, 0], nameOnOneLine: null }, "the list fits its box once the long word is filtered out");
    await setValue(app, search, "");
    await waitForLines(app, (list) => list.length === 5, "every student back");
    assert.deepEqual(await stand(), { scrolls: true, outside: [0, 0, 0], nameOnOneLine: true }, "scrolling again with the long word back");
  } finally {
    await resizeWindow(app, original);
    await app.quit();
  }
});

// Long names in several scripts wrap to several lines in the default window: every row of the
// windowed list is then as tall as its own lines need, wherever the list is scrolled to.
test("a long list of long names shows every name whole wherever it is scrolled to", async () => {
  const app = await launchApp();
  const { driver } = app;
  try {
    await signIn(app);
    const names = [
      "Venkatanarasimha Subrahmanya Lakshminarayana Chowdary Garu",
      "ராஜேஸ்வரி கிருஷ்ணமூர்த்தி சுப்பிரமணியம் வெங்கடாசலம்",
      "অনন্যা বন্দ্যোপাধ্যায় চট্টোপাধ্যায় মুখোপাধ্যায় দাস",
      "Asha",
    ];
    await app.sql(
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
       INSERT INTO students (full_name, contact_number, course, admission_date, total_fee, photo, sync_status)
       SELECT i || ' ' || CASE i % 4 WHEN 0 THEN $1 WHEN 1 THEN $2 WHEN 2 THEN $3 ELSE $4 END, '90000' || i,
              'Advanced Diploma in Computer Applications and Office Automation', '2025-01-10', 1000, '', 'synced' FROM n`,
      names,
    );
    await openView(app, "Student Directory");
    await driver.wait(async () => (await driver.executeScript("return document.querySelector('.directory__table')?.dataset.rowCount")) === "400", 10000);
    const probe = () =>
      driver.executeScript(
        `const view = document.querySelector(".dashboard-view").getBoundingClientRect();
         const rows = [...document.querySelectorAll(".directory__table tbody tr[data-student-id]")]
           .filter((row) => { const r = row.getBoundingClientRect(); return r.bottom > view.top && r.top < view.bottom; });
         const spacers = [...document.querySelectorAll(".directory__spacer")].filter((row) => { const r = row.getBoundingClientRect(); return r.bottom > view.top + 1 && r.top < view.bottom - 1 && r.height > 0; });
         return {
           ids: rows.map((row) => Number(row.dataset.studentId)),
           heights: rows.map((row) => Math.round(row.getBoundingClientRect().height)),
           // The rows of the short name (every fourth) and of the longest one.
           short: rows.filter((row) => Number(row.dataset.studentId) % 4 === 3).map((row) => row.getBoundingClientRect().height),
           long: rows.filter((row) => Number(row.dataset.studentId) % 4 === 0).map((row) => row.getBoundingClientRect().height),
           // A cell whose content is taller than the cell, or a name whose lines are cut.
           cut: rows.flatMap((row) => [...row.cells].filter((cell) => cell.scrollHeight > cell.clientHeight + 1)
             .concat([...row.querySelectorAll(".directory__full-name")].filter((name) => name.scrollHeight > name.clientHeight + 1))
             .map(() => Number(row.dataset.studentId))),
           spacersOnScreen: spacers.length,
         };`,
      );
    let compared = 0;
    // At 0 the list's first rows stand at the top of the view: in the default window the tool
    // bar above the list leaves the first screen room for only one of these tall rows.
    for (const fraction of [0, 0.5, 1]) {
      await driver.executeScript(
        `const scroller = document.querySelector(".dashboard-view");
         const list = document.querySelector(".directory__table tbody").getBoundingClientRect();
         scroller.scrollTop = arguments[0] === 0 ? scroller.scrollTop + list.top - scroller.getBoundingClientRect().top : (scroller.scrollHeight - scroller.clientHeight) * arguments[0];`,
        fraction,
      );
      let seen;
      await driver
        .wait(async () => {
          seen = await probe();
          return seen.ids.length >= 2 && seen.spacersOnScreen === 0 && seen.cut.length === 0 && (fraction < 1 || seen.ids.includes(1));
        }, 5000)
        .catch(() => {});
      const at = `at ${fraction}: ${JSON.stringify(seen)}`;
      assert.ok(seen.ids.length >= 2, `rows on screen ${at}`);
      assert.equal(seen.spacersOnScreen, 0, `no blank space on screen ${at}`);
      assert.deepEqual(seen.cut, [], `every cell's lines shown whole ${at}`);
      if (seen.short.length > 0 && seen.long.length > 0) {
        assert.ok(Math.max(...seen.short) < Math.min(...seen.long), `a row of a short name shorter than one of a long name ${at}`);
        compared += 1;
      }
      if (fraction === 1) assert.ok(seen.ids.includes(1), `the oldest student at the end of the list ${at}`);
    }
    assert.ok(compared > 0, "rows of a short name and of a long name seen together");
    // The full name is the text stored, not a shortened one.
    const shown = await driver.executeScript(
      `return [...document.querySelectorAll(".directory__table .directory__full-name")].map((name) => name.textContent)`,
    );
    assert.ok(shown.includes(`1 ${names[1]}`), `the Tamil name whole: ${shown.slice(0, 4)}`);
  } finally {
    await app.quit();
  }
});

test("a long list draws the rows wherever it is scrolled to", async () => {
  const app = await launchApp();
  const { driver } = app;
  try {
    await signIn(app);
    await app.sql(
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)
       INSERT INTO students (full_name, contact_number, course, admission_date, total_fee, photo, sync_status)
       SELECT 'Learner ' || i, '90000' || i, 'Course ' || (i % 3), '2025-01-10', 1000, '', 'synced' FROM n`,
    );
    await openView(app, "Student Directory");
    await driver.wait(async () => (await driver.executeScript("return document.querySelector('.directory__table')?.dataset.rowCount")) === "600", 10000);
    const drawnIds = () =>
      driver.executeScript(`return [...document.querySelectorAll(".directory__table tbody tr[data-student-id]")].map((row) => Number(row.dataset.studentId))`);
    assert.equal((await drawnIds())[0], 600, "newest first");
    // The rows on screen are drawn wherever the list is scrolled to, the last one included.
    for (const fraction of [0.5, 1]) {
      await driver.executeScript(
        `const scroller = document.querySelector(".dashboard-view") ?? document.scrollingElement;
         scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) * arguments[0];`,
        fraction,
      );
      // The rows are drawn on the frame after the scroll; a loaded machine may take a while.
      const onScreen = () =>
        driver.executeScript(
          `const view = (document.querySelector(".dashboard-view") ?? document.documentElement).getBoundingClientRect();
           const rows = [...document.querySelectorAll(".directory__table tbody tr[data-student-id]")];
           const seen = rows.filter((row) => { const r = row.getBoundingClientRect(); return r.bottom > view.top && r.top < view.bottom; });
           const spacers = [...document.querySelectorAll(".directory__spacer")].filter((row) => { const r = row.getBoundingClientRect(); return r.bottom > view.top + 1 && r.top < view.bottom - 1 && r.height > 0; });
           return { seen: seen.map((row) => Number(row.dataset.studentId)), spacersOnScreen: spacers.length };`,
        );
      let visible;
      await driver
        .wait(async () => {
          visible = await onScreen();
          return visible.seen.length >= 3 && visible.spacersOnScreen === 0 && (fraction < 1 || visible.seen.includes(1));
        }, 5000)
        .catch(() => {});
      assert.ok(visible.seen.length >= 3, `rows on screen at ${fraction}: ${JSON.stringify(visible)}`);
      assert.equal(visible.spacersOnScreen, 0, `no blank space on screen at ${fraction}`);
      if (fraction === 1) assert.ok(visible.seen.includes(1), "the oldest student at the end of the list");
    }
    // Searching from the bottom of the list still shows what matches.
    await replaceText(app, await driver.findElement(By.name("search")), "Learner 42");
    const matching = [429, 428, 427, 426, 425, 424, 423, 422, 421, 420, 42];
    await driver.wait(async () => (await driver.executeScript("return document.querySelector('.directory__table').dataset.rowCount")) === "11", 5000);
    await pageSettled(app);
    const drawn = await drawnIds();
    assert.ok(drawn.length >= 3 && drawn.every((id) => matching.includes(id)), `drawn after the search: ${drawn}`);
    assert.deepEqual(drawn, matching.slice(matching.indexOf(drawn[0]), matching.indexOf(drawn[0]) + drawn.length), "in list order");
  } finally {
    await app.quit();
  }
});
