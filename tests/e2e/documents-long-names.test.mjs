// Long names on the documents: the identity card keeps its four lines and, up to 60
// characters, the whole name; the certificate keeps every block on its sheet; the receipt
// prints the whole name in both copies on one A4 page. On screen, in the print and in the PDF.

import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { addPayment, addStudent, dialogMessages, eventually, replaceText, setValue, texts } from "./fees-support.mjs";
import { meanDifference, pdfInfo, pdfPicture, pixels, screenBox, spread } from "./documents-support.mjs";
import { clickInScrolledBox, locateInWindowedList, openView, signIn, waitForDialog, xpathText } from "./session.mjs";

// A name of exactly `length` characters from the words of long South Indian names.
function nameOf(length, words = "Venkata Lakshmi Narasimha Subrahmanya Sastry Bhagavatula Ramachandra Murthy Kameswara") {
  let name = "";
  while (name.length < length) name += (name === "" ? "" : " ") + words;
  name = name.slice(0, length);
  return name.endsWith(" ") ? name.slice(0, -1) + words[0] : name;
}

const lengths = [10, 18, 40, 60, 100, 200];
const students = lengths.map((length) => ({ length, name: { 10: "Ravi Kumar", 18: "Priya Venkataraman" }[length] ?? nameOf(length) }));
// A Devanagari name of 60 characters as well: its letters are taller than Latin ones.
students.push({ length: 60, name: nameOf(60, "वेंकट लक्ष्मी नरसिंह सुब्रह्मण्य शास्त्री भागवतुला रामचंद्र मूर्ति") });
const course = "Diploma in Computer Applications";

let app;

before(async () => {
  app = await launchApp();
  await signIn(app);
  for (const student of students) {
    student.id = await addStudent(app, { name: student.name, course, phone: "9812345678", fee: 9000 });
    await app.sql("UPDATE students SET dob = '2008-03-05' WHERE id = $1", [student.id]);
    await addPayment(app, student.id, 9000);
  }
  await openView(app, "Student Directory");
});

after(async () => {
  if (app) await app.quit();
});

beforeEach(async () => {
  if (app && (await app.driver.findElements(By.css("div[role='dialog']"))).length > 0) await closeDocument();
});

const button = (label) => By.xpath(`//div[@role='dialog']//button[normalize-space()=${xpathText(label)}]`);

async function openDocument(student, label, area) {
  const { driver } = app;
  const row = await locateInWindowedList(app, `tr[data-student-id="${student.id}"] button[title="${label}"]`);
  await clickInScrolledBox(app, row);
  await driver.wait(until.elementLocated(By.id(area)), 5000);
}

// Closes the open document: the certificate and the card by Close, the receipt by Dismiss View.
async function closeDocument() {
  const [close] = await app.driver.findElements(button("Close"));
  await (close ?? (await app.driver.findElement(button("Dismiss View")))).click();
  await app.driver.wait(async () => (await app.driver.findElements(By.css("div[role='dialog']"))).length === 0, 5000);
}

const printsFolder = () => join(app.paths.testState, "prints");
// In the order they were printed: "print-10.pdf" comes after "print-9.pdf".
const printNumber = (name) => Number(/(\d+)\.pdf$/.exec(name)?.[1] ?? 0);
const prints = () =>
  existsSync(printsFolder()) ? readdirSync(printsFolder()).filter((name) => name.endsWith(".pdf")).sort((a, b) => printNumber(a) - printNumber(b)) : [];

// Presses the print button and answers the printed PDF's pages and text.
async function print(buttonLabel, picture) {
  const printed = prints().length;
  await app.driver.findElement(By.xpath(`//button[normalize-space()=${xpathText(buttonLabel)}]`)).click();
  const files = await eventually(() => prints().length > printed && prints(), 15000, "the printed PDF");
  const file = join(printsFolder(), files.at(-1));
  pdfPicture(file, picture, 60);
  return { info: pdfInfo(file), text: execFileSync("pdftotext", [file, "-"], { encoding: "utf8" }).normalize("NFKC") };
}

const withoutBlanks = (text) => text.replace(/\s+/g, "");

// Every element of `parts` (selectors under the area) drawn inside each of `frames`: answers
// the ones that are not, with the boxes, and the name's state.
const placement = `
  const [area, frames, parts, name] = arguments;
  const root = document.getElementById(area);
  const boxOf = (element) => element.getBoundingClientRect();
  const outside = [];
  for (const frameCss of frames) {
    const frame = frameCss === "" ? root : root.querySelector(frameCss);
    const box = boxOf(frame);
    for (const part of parts)
      for (const element of root.querySelectorAll(part)) {
        const r = boxOf(element);
        if (r.width === 0 && r.height === 0) continue;
        if (r.left < box.left - 0.5 || r.right > box.right + 0.5 || r.top < box.top - 0.5 || r.bottom > box.bottom + 0.5)
          outside.push(part + " " + JSON.stringify(element.innerText.slice(0, 30)) + " outside " + (frameCss || area));
      }
  }
  const text = root.querySelector(name);
  const style = getComputedStyle(text);
  return {
    outside,
    size: parseFloat(style.fontSize),
    lines: Math.round(text.clientHeight / parseFloat(style.lineHeight)),
    whole: text.scrollHeight <= text.clientHeight + 1 && text.dataset.cut !== "true",
    area: { width: root.offsetWidth, height: root.offsetHeight },
  };`;

const cardParts = ["[class*='body'] > *", "[class*='foot'] > *", "[class*='band'] > *"];

for (const student of students) {
  test(`the identity card of a ${student.length}-character name keeps its four lines${student.length <= 60 ? " and the whole name" : ""}`, async () => {
    await openDocument(student, "Generate ID Card", "id-card-download-zone");
    const placed = await app.driver.executeScript(placement, "id-card-download-zone", ["", "[class*='body']"], cardParts.slice(0, 1), ".id-card-name");
    assert.deepEqual(placed.outside, [], `the body's lines stand in the body: ${JSON.stringify(placed)}`);
    const onCard = await app.driver.executeScript(placement, "id-card-download-zone", [""], cardParts, ".id-card-name");
    assert.deepEqual(onCard.outside, []);
    assert.deepEqual(placed.area, { width: 204, height: 324 }, "the card keeps its size");
    const lines = await texts(app, "#id-card-download-zone [class*='body'] > [class*='line']");
    assert.deepEqual(lines.map((line) => line.split(/\s/)[0]), ["ID:", "Course:", "DOB:", "Phone:"]);
    assert.ok(placed.size >= 7, `the name stays readable (${placed.size} px)`);
    if (student.length <= 60) assert.ok(placed.whole, `the whole name shows: ${JSON.stringify(placed)}`);
    if (student.length === 10) assert.deepEqual([placed.size, placed.lines], [15, 1], "a short name keeps its 15 px");
    await app.screenshot(`id-card-name-${student.length}${/[a-z]/i.test(student.name) ? "" : "-devanagari"}`);

    const printed = await print("Print", `id-card-name-${student.length}-print`);
    assert.equal(printed.info.pages, 1);
    const text = withoutBlanks(printed.text);
    for (const shown of ["ID:", "Course:", "DOB:", "5/3/2008", "Phone:", "9812345678", "Director'sSignature"])
      assert.ok(text.includes(shown), `the print shows ${shown}:\n${printed.text}`);
    if (student.length <= 60 && /^[A-Za-z ]+$/.test(student.name))
      assert.ok(text.includes(withoutBlanks(student.name.toUpperCase())), `the print holds the whole name:\n${printed.text}`);
    await closeDocument();
  });
}

const downloadsFolder = () => join(app.paths.testState, "downloads");
const finished = (name) => {
  const file = join(downloadsFolder(), name);
  try {
    return statSync(file).size > 1000 && execFileSync("pdfinfo", [file], { encoding: "utf8" }).includes("Pages:");
  } catch {
    return false;
  }
};

for (const script of ["Latin", "Devanagari"])
  test(`the identity card's PDF of a 60-character name in ${script} letters is the card as the screen shows it, on one page`, async () => {
    const student = students.find((entry) => entry.length === 60 && /[a-z]/i.test(entry.name) === (script === "Latin"));
    await openDocument(student, "Generate ID Card", "id-card-download-zone");
    await app.driver.findElement(button("Save PDF")).click();
    const name = `${student.name}_QUELNA_ID.pdf`;
    await eventually(() => finished(name), 60000, "the downloaded card");
    const file = join(downloadsFolder(), name);
    assert.equal(pdfInfo(file).pages, 1);
    const dpi = 192;
    const picture = pdfPicture(file, `id-card-name-60-${script}-pdf`, dpi);
    const cardBox = { x: 0.1 * dpi, y: 0.1 * dpi, width: 1.925 * dpi, height: ((1.925 * 324) / 204) * dpi };
    const filePixels = pixels(picture, 51, 81, cardBox);
    const screenPixels = pixels(await app.screenshot(`id-card-name-60-${script}-screen`), 51, 81, await screenBox(app, "#id-card-download-zone"));
    assert.ok(spread(filePixels) > 150, "the card's picture is not blank");
    const difference = meanDifference(filePixels, screenPixels);
    assert.ok(difference < 14, `the PDF holds the card as the screen shows it (mean difference ${difference.toFixed(1)})`);
    await closeDocument();
  });

// Every block of the certificate: the column's own blocks and each piece of the foot row.
const certificateParts = [
  ".certificate-student-name",
  "[class*='column'] > *",
  "[class*='foot'] > *",
  "[class*='footBlock'] > *",
  "[class*='seal'] > *",
  ".certificate-code",
  ".certificate-issue-date",
  ".certificate-course",
];

for (const student of students.filter((entry) => /[a-z]/i.test(entry.name))) {
  test(`the certificate of a ${student.length}-character name keeps every block on its sheet`, async () => {
    await openDocument(student, "Generate Certificate", "certificate-download-zone");
    const placed = await app.driver.executeScript(placement, "certificate-download-zone", ["", "[class*='field']", "[class*='column']"], certificateParts, ".certificate-student-name");
    assert.deepEqual(placed.outside, [], JSON.stringify(placed));
    assert.deepEqual(placed.area, { width: 1122, height: 793 }, "the sheet keeps its size");
    assert.ok(placed.lines <= 2, `the name takes at most two lines (${placed.lines})`);
    assert.ok(placed.size >= 16, `the name stays readable (${placed.size} px)`);
    if (student.length <= 100) assert.ok(placed.whole, `the whole name shows: ${JSON.stringify(placed)}`);
    if (student.length <= 18) assert.deepEqual([placed.size, placed.lines], [58, 1], "a short name keeps its 58 px on one line");
    await app.screenshot(`certificate-name-${student.length}`);
    if (student.length === 200) {
      const printed = await print("Print", "certificate-name-200-print");
      assert.equal(printed.info.pages, 1);
      const text = withoutBlanks(printed.text);
      for (const shown of [`ID:STU-${String(student.id).padStart(4, "0")}`, "DATEOFISSUE", "DIRECTOR", "Kavrin", "CERTIFIED", withoutBlanks(course.toUpperCase())])
        assert.ok(text.includes(shown), `the print shows ${shown}`);
    }
    await closeDocument();
  });
}

test("the saved certificate of a 200-character name is one page that matches the screen", async () => {
  const { driver } = app;
  const student = students.find((entry) => entry.length === 200);
  await driver.manage().window().setRect({ width: 1280, height: 1000 });
  await openDocument(student, "Generate Certificate", "certificate-download-zone");
  const folder = join(app.paths.home, "documents");
  mkdirSync(folder, { recursive: true });
  const target = join(folder, "long-name.pdf");
  const asked = app.dialogs.requests().length;
  const told = dialogMessages(app).length;
  app.dialogs.queue(target);
  await driver.findElement(button("Save High-Res PDF")).click();
  await waitForDialog(app, asked + 1);
  assert.equal(await eventually(() => dialogMessages(app)[told], 60000, "the message after the save"), `✅ Certificate saved successfully to:\n${target}`);
  app.dialogs.queue("Ok");
  assert.equal(pdfInfo(target).pages, 1);
  const filePixels = pixels(pdfPicture(target, "certificate-name-200-pdf"), 112, 79);
  const screenPixels = pixels(await app.screenshot("certificate-name-200-screen"), 112, 79, await screenBox(app, "#certificate-download-zone"));
  const difference = meanDifference(filePixels, screenPixels);
  assert.ok(difference < 12, `the PDF matches the certificate on screen (mean difference ${difference.toFixed(1)})`);
  await closeDocument();
});

test("the receipt of a 200-character name prints the whole name in both copies on one A4 page", async () => {
  const { driver } = app;
  const student = students.find((entry) => entry.length === 200);
  const payer = await addStudent(app, { name: student.name, course, fee: 20000 });
  await openView(app, "Fees Management");
  await eventually(async () => (await texts(app, "#fee-student option")).some((option) => option.includes(student.name)), 10000, "the student list");
  await setValue(app, "#fee-student", String(payer));
  await eventually(async () => (await texts(app, ".fees-balance"))[0] === "Pending Balance: ₹20,000", 5000, "the balance");
  await replaceText(app, "#fee-amount", "5000");
  await driver.findElement(By.id("fee-submit")).click();
  await driver.wait(until.elementLocated(By.css("#print-canvas .receipt-student-name")), 10000);
  assert.deepEqual(await texts(app, ".receipt-student-name"), [`: ${student.name}`, `: ${student.name}`]);
  for (const copy of ["Office Copy", "Student Copy"]) {
    const placed = await driver.executeScript(
      `const copy = document.querySelector('[data-copy="' + arguments[0] + '"]');
       const box = copy.getBoundingClientRect();
       const name = copy.querySelector(".receipt-student-name");
       const parts = [name, copy.querySelector(".receipt-amount-box"), copy.querySelector(".receipt-signatures")];
       return { inside: parts.every((part) => part.getBoundingClientRect().bottom <= box.bottom + 0.5), whole: name.scrollHeight <= name.clientHeight + 1 };`,
      copy,
    );
    assert.deepEqual(placed, { inside: true, whole: true }, copy);
  }
  const printed = await print("Generate Full Page Print", "receipt-name-200-print");
  assert.equal(printed.info.pages, 1);
  assert.ok(Math.abs(printed.info.width - 595.28) < 1 && Math.abs(printed.info.height - 841.89) < 1, "an A4 page");
  // The text of each copy's name column (the right 35 % of the detail table, in points), read
  // on its own: read with the rest, the lines of a wrapped cell come out between other rows.
  const file = join(printsFolder(), prints().at(-1));
  for (const [copy, top] of [["Office Copy", 0], ["Student Copy", 421]]) {
    const column = execFileSync("pdftotext", ["-x", "372", "-y", String(top), "-W", "223", "-H", "421", file, "-"], { encoding: "utf8" });
    assert.ok(withoutBlanks(column).includes(withoutBlanks(student.name)), `the ${copy} prints the whole name:\n${column}`);
  }
  const text = withoutBlanks(printed.text);
  assert.equal(text.split("AuthorizedSignatory").length - 1, 2, "both copies keep their foot");
});

test("the receipt of a 200-character course and a 60-character name prints both whole in both copies on one A4 page", async () => {
  const { driver } = app;
  const longCourse = nameOf(200, "Advanced Diploma in Computer Applications Office Automation Financial Accounting with Tally Prime and GST");
  const student = students.find((entry) => entry.length === 60 && /^[A-Z]/.test(entry.name));
  const payer = await addStudent(app, { name: student.name, course: longCourse, fee: 20000 });
  await openView(app, "Dashboard");
  await openView(app, "Fees Management");
  await eventually(async () => (await texts(app, "#fee-student option")).some((option) => option.includes(student.name)), 10000, "the student list");
  await setValue(app, "#fee-student", String(payer));
  await eventually(async () => (await texts(app, ".fees-balance"))[0] === "Pending Balance: ₹20,000", 5000, "the balance");
  await replaceText(app, "#fee-amount", "5000");
  await driver.findElement(By.id("fee-submit")).click();
  await driver.wait(until.elementLocated(By.css("#print-canvas .receipt-course")), 10000);
  assert.deepEqual(await texts(app, ".receipt-course"), [`: ${longCourse}`, `: ${longCourse}`]);
  for (const copy of ["Office Copy", "Student Copy"]) {
    const placed = await driver.executeScript(
      `const copy = document.querySelector('[data-copy="' + arguments[0] + '"]');
       const box = copy.getBoundingClientRect();
       const texts = [".receipt-course", ".receipt-student-name"].map((css) => copy.querySelector(css));
       const parts = [...texts, copy.querySelector(".receipt-amount-box"), copy.querySelector(".receipt-signatures")];
       return {
         inside: parts.every((part) => part.getBoundingClientRect().bottom <= box.bottom + 0.5),
         whole: texts.every((text) => text.scrollHeight <= text.clientHeight + 1 && text.dataset.cut !== "true"),
       };`,
      copy,
    );
    assert.deepEqual(placed, { inside: true, whole: true }, copy);
  }
  const printed = await print("Generate Full Page Print", "receipt-course-200-print");
  assert.equal(printed.info.pages, 1);
  assert.ok(Math.abs(printed.info.width - 595.28) < 1 && Math.abs(printed.info.height - 841.89) < 1, "an A4 page");
  // Each copy's course column (from 20 % of the detail table, in points), read on its own; the
  // right-aligned caption beside it may reach into the region, and its words are left out.
  const file = join(printsFolder(), prints().at(-1));
  const courseWords = new Set(longCourse.split(" "));
  for (const [copy, top] of [["Office Copy", 0], ["Student Copy", 421]]) {
    const column = execFileSync("pdftotext", ["-x", "140", "-y", String(top), "-W", "155", "-H", "421", file, "-"], { encoding: "utf8" }).normalize("NFKC");
    const courseText = column.split(/\s+/).filter((word) => courseWords.has(word)).join(" ");
    assert.ok(courseText.includes(longCourse), `the ${copy} prints the whole course:\n${column}`);
  }
  assert.equal(withoutBlanks(printed.text).split("AuthorizedSignatory").length - 1, 2, "both copies keep their foot");
});

test("a receipt of a name longer than a copy can hold keeps both copies whole and cuts the name", async () => {
  const { driver } = app;
  const name = nameOf(1500);
  const payer = await addStudent(app, { name, course, fee: 20000 });
  await openView(app, "Dashboard");
  await openView(app, "Fees Management");
  await eventually(async () => (await texts(app, "#fee-student option")).some((option) => option.includes(name)), 10000, "the student list");
  await setValue(app, "#fee-student", String(payer));
  await eventually(async () => (await texts(app, ".fees-balance"))[0] === "Pending Balance: ₹20,000", 5000, "the balance");
  await replaceText(app, "#fee-amount", "5000");
  await driver.findElement(By.id("fee-submit")).click();
  await driver.wait(until.elementLocated(By.css("#print-canvas .receipt-student-name")), 10000);
  const copies = await driver.executeScript(`return [...document.querySelectorAll("#print-canvas .receipt-copy")].map((copy) => {
    const box = copy.getBoundingClientRect();
    const name = copy.querySelector(".receipt-student-name");
    const inside = [".receipt-amount-box", ".receipt-signatures"].every((css) => copy.querySelector(css).getBoundingClientRect().bottom <= box.bottom + 0.5);
    return { inside, cut: name.dataset.cut === "true", size: parseFloat(getComputedStyle(name).fontSize) };
  });`);
  assert.deepEqual(copies, [{ inside: true, cut: true, size: 10 }, { inside: true, cut: true, size: 10 }]);
});
