// The certificate and the identity card in the real program: saved and downloaded as PDF files
// whose pictures match what the screen shows, and printed alone.

import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { meanDifference, pdfInfo, pdfPicture, pixels, screenBox, spread } from "./documents-support.mjs";
import { dialogMessages, eventually, texts } from "./fees-support.mjs";
import { openView, signIn, veilOf, waitForDialog, xpathText } from "./session.mjs";

let app;
let outFolder;

const paidId = 7;
const owingId = 12345;

before(async () => {
  app = await launchApp();
  await signIn(app);
  // A small photo the page itself encodes, as the admission form stores one.
  const photo = await app.driver.executeScript(`
    const canvas = document.createElement("canvas");
    canvas.width = 85; canvas.height = 110;
    const context = canvas.getContext("2d");
    context.fillStyle = "#16a34a"; context.fillRect(0, 0, 85, 110);
    context.fillStyle = "#facc15"; context.fillRect(20, 20, 45, 45);
    return canvas.toDataURL("image/jpeg", 0.9);`);
  await app.sql(
    `INSERT INTO students (id, full_name, contact_number, course, dob, admission_date, total_fee, photo)
     VALUES ($1, 'Asha Rani', '9812345678', 'Advanced Excel', '2008-03-05', '2026-01-10', 12000, $2)`,
    [paidId, photo],
  );
  await app.sql("INSERT INTO fees (student_id, amount, payment_mode, payment_date, sync_status) VALUES ($1, 12000, 'Cash', '2026-02-01T10:00:00.000Z', 'pending')", [paidId]);
  await app.sql(
    `INSERT INTO students (id, full_name, contact_number, course, admission_date, total_fee)
     VALUES ($1, 'Ravi Kumar', '9000000000', 'Diploma in Computer Applications and Office Automation', '2026-01-10', 9000)`,
    [owingId],
  );
  await openView(app, "Student Directory");
  outFolder = join(app.paths.home, "documents");
  mkdirSync(outFolder, { recursive: true });
});

after(async () => {
  if (app) await app.quit();
});

// A test that failed with its document open leaves it to the next one to close.
beforeEach(async () => {
  if (app && (await app.driver.findElements(By.css("div[role='dialog']"))).length > 0) await closeDocument();
});

const rowButton = (id, label) => By.css(`tr[data-student-id="${id}"] button[title="${label}"]`);
const button = (label) => By.xpath(`//div[@role='dialog']//button[normalize-space()=${xpathText(label)}]`);

// Where the open document's veil puts its buttons: the room between neighbours, between the
// bar and the page under it, and between the window's top and the bar, in whole pixels.
async function buttonBar() {
  return app.driver.executeScript(`
    const bar = document.querySelector("[role=dialog] .no-print-btn");
    const buttons = [...bar.querySelectorAll("button")].map((button) => button.getBoundingClientRect());
    const box = bar.getBoundingClientRect();
    return {
      between: buttons.slice(1).map((button, index) => Math.round(button.left - buttons[index].right)),
      below: Math.round(bar.nextElementSibling.getBoundingClientRect().top - box.bottom),
      top: Math.round(box.top),
    };`);
}

async function setWindow(width, height) {
  const { driver } = app;
  await driver.manage().window().setRect({ width, height });
  await driver.wait(async () => Math.abs((await driver.executeScript("return window.innerWidth")) - width) <= 20, 5000);
}

async function closeDocument() {
  await app.driver.findElement(button("Close")).click();
  await app.driver.wait(async () => (await app.driver.findElements(By.css("div[role='dialog']"))).length === 0, 5000);
}

// The mean brightness of the columns [from, to) of a width x height RGB buffer.
function columnsBrightness(buffer, width, height, from, to) {
  let sum = 0;
  for (let y = 0; y < height; y += 1) for (let x = from; x < to; x += 1) for (let c = 0; c < 3; c += 1) sum += buffer[(y * width + x) * 3 + c];
  return sum / ((to - from) * height * 3);
}

function rowsBrightness(buffer, width, from, to) {
  let sum = 0;
  for (let y = from; y < to; y += 1) for (let x = 0; x < width; x += 1) for (let c = 0; c < 3; c += 1) sum += buffer[(y * width + x) * 3 + c];
  return sum / ((to - from) * width * 3);
}

// Saves the open certificate through the scripted save dialog and checks the file against the
// certificate on screen.
async function saveCertificateAndCompare(name) {
  const { driver } = app;
  const target = join(outFolder, `${name}.pdf`);
  const asked = app.dialogs.requests().length;
  const told = dialogMessages(app).length;
  app.dialogs.queue(target);
  await driver.findElement(button("Save High-Res PDF")).click();
  const request = await waitForDialog(app, asked + 1);
  assert.equal(request.kind, "save");
  assert.equal(request.title, "Save Certificate PDF");
  assert.equal(request.defaultPath, "Asha Rani_QUELNA_Certificate.pdf");
  assert.deepEqual(request.filters, [{ name: "PDF Document", extensions: ["pdf"] }]);
  const message = await eventually(() => dialogMessages(app)[told], 60000, "the message after the save");
  // The message box waits for its OK like any scripted dialog.
  app.dialogs.queue("Ok");
  assert.equal(message, `✅ Certificate saved successfully to:\n${target}`);
  await driver.wait(until.elementLocated(button("Save High-Res PDF")), 5000);

  const info = pdfInfo(target);
  assert.equal(info.pages, 1);
  assert.ok(Math.abs(info.width - 841.89) < 0.5 && Math.abs(info.height - 595.28) < 0.5, `A4 landscape, not ${info.width} x ${info.height}`);

  const picture = pdfPicture(target, name);
  const screen = await app.screenshot(`${name}-screen`);
  const box = await screenBox(app, "#certificate-download-zone");
  const filePixels = pixels(picture, 112, 79);
  const screenPixels = pixels(screen, 112, 79, box);
  assert.ok(spread(filePixels) > 150, "the PDF's picture is not blank");
  // The navy frame reaches the page's right and bottom edges: the certificate fills the page
  // rather than sitting shrunk in its top-left corner.
  // (A column or row here is ten of the sheet's pixels: the outermost ten are the white margin,
  // the next sixteen the navy frame.)
  assert.ok(columnsBrightness(filePixels, 112, 79, 110, 111) < 90, "the frame is at the right edge");
  assert.ok(rowsBrightness(filePixels, 112, 77, 78) < 90, "the frame is at the bottom edge");
  const difference = meanDifference(filePixels, screenPixels);
  assert.ok(difference < 12, `the PDF matches the certificate on screen (mean difference ${difference.toFixed(1)})`);
  return { difference, box };
}

test("the certificate of a paid student is shown and saved as a one-page A4 landscape PDF that matches the screen", async (t) => {
  const { driver } = app;
  await setWindow(1280, 1000);
  await driver.wait(until.elementLocated(rowButton(paidId, "Generate Certificate")), 5000).click();
  await driver.wait(until.elementLocated(By.id("certificate-download-zone")), 5000);
  const [code] = await texts(app, ".certificate-code");
  assert.equal(code, "ID: STU-0007");
  const [issued] = await texts(app, ".certificate-issue-date");
  assert.equal(issued, new Date().toLocaleDateString("en-IN", { day: "numeric", month: "long", year: "numeric" }));
  const { box, difference } = await saveCertificateAndCompare("certificate-pdf");
  t.diagnostic(`mean difference between the PDF and the screen: ${difference.toFixed(2)} of 255`);
  assert.equal(Math.round(box.width), 1122, "a wide window shows the certificate at its own size");
  assert.deepEqual(await buttonBar(), { between: [15, 15], below: 20, top: 40 }, "the certificate's buttons");
  await closeDocument();
});

test("in a narrow window the preview shrinks but the saved certificate still fills its page", async (t) => {
  const { driver } = app;
  // Tall enough that the whole shrunk preview is on screen for the comparison.
  await setWindow(800, 720);
  await driver.findElement(rowButton(paidId, "Generate Certificate")).click();
  await driver.wait(until.elementLocated(By.id("certificate-download-zone")), 5000);
  const { box, difference } = await saveCertificateAndCompare("certificate-pdf-narrow");
  t.diagnostic(`mean difference between the PDF and the shrunk preview: ${difference.toFixed(2)} of 255`);
  assert.ok(box.width < 800, `the preview is shrunk to the window (${box.width} px)`);
  // Shrunk to the window's width less 80 px, about its top centre, over an 85 % black veil.
  const shown = await app.driver.executeScript(`
    const overlay = document.getElementById("certificate-download-zone").closest("[role=dialog]");
    return { window: window.innerWidth, veil: getComputedStyle(overlay).backgroundColor, top: parseFloat(getComputedStyle(overlay).paddingTop) };`);
  assert.ok(Math.abs(box.width - (shown.window - 80)) <= 1, `${box.width} px shown in a window ${shown.window} px wide`);
  assert.ok(Math.abs(box.x - (shown.window - box.width) / 2) <= 8, `the preview is centred: ${box.x} of ${shown.window}`);
  assert.deepEqual({ veil: shown.veil, top: shown.top }, { veil: "rgba(0, 0, 0, 0.85)", top: 40 });
  await closeDocument();
  await setWindow(1280, 1000);
});

test("a cancelled save dialog writes nothing, says nothing and gives the button back", async () => {
  const { driver } = app;
  await driver.findElement(rowButton(paidId, "Generate Certificate")).click();
  const asked = app.dialogs.requests().length;
  const told = dialogMessages(app).length;
  const before = readdirSync(outFolder).sort();
  app.dialogs.queue(null);
  await driver.findElement(button("Save High-Res PDF")).click();
  await waitForDialog(app, asked + 1);
  const saveButton = await driver.wait(until.elementLocated(button("Save High-Res PDF")), 5000);
  await driver.wait(until.elementIsEnabled(saveButton), 5000);
  assert.deepEqual(readdirSync(outFolder).sort(), before);
  assert.equal(dialogMessages(app).length, told);
  await closeDocument();
});

test("a student with dues is told to clear them and gets no certificate", async () => {
  const { driver } = app;
  const told = dialogMessages(app).length;
  assert.equal((await driver.findElements(rowButton(owingId, "Generate Certificate"))).length, 0);
  await driver.findElement(rowButton(owingId, "Dues Pending")).click();
  await eventually(() => dialogMessages(app).length > told, 5000, "the message");
  assert.equal(dialogMessages(app).at(-1), "Clear dues to unlock certificate.");
  app.dialogs.queue("Ok");
  assert.equal((await driver.findElements(By.id("certificate-download-zone"))).length, 0);
});

const downloadsFolder = () => join(app.paths.testState, "downloads");
const downloads = () => (existsSync(downloadsFolder()) ? readdirSync(downloadsFolder()).filter((name) => !name.endsWith(".wkdownload")).sort() : []);
// A download is complete once its file has stopped growing and reads as a PDF.
const finished = (name) => {
  const file = join(downloadsFolder(), name);
  try {
    return statSync(file).size > 1000 && execFileSync("pdfinfo", [file], { encoding: "utf8" }).includes("Pages:");
  } catch {
    return false;
  }
};

test("the identity card downloads as a one-page PDF of the card's size with the whole card on it, once per press", async (t) => {
  const { driver } = app;
  await driver.findElement(rowButton(paidId, "Generate ID Card")).click();
  await driver.wait(until.elementLocated(By.css("#id-card-download-zone .id-card-photo")), 5000);
  assert.deepEqual(await texts(app, ".id-card-code"), ["STU-007"]);
  assert.deepEqual(await texts(app, ".id-card-dob"), ["5/3/2008"]);
  // Over an 80 % black veil with 20 px inside, the buttons 10 px apart and 20 px above the card.
  assert.deepEqual(await veilOf(app, "[role=dialog]"), { shade: "rgba(0, 0, 0, 0.8)", covers: true }, "the card's veil");
  assert.deepEqual(await buttonBar(), { between: [10, 10], below: 20, top: 20 }, "the card's buttons");

  await driver.findElement(button("Save PDF")).click();
  await eventually(() => finished("Asha Rani_QUELNA_ID.pdf"), 60000, "the downloaded card");
  const file = join(downloadsFolder(), "Asha Rani_QUELNA_ID.pdf");
  assert.equal((statSync(file).mode & 0o777).toString(8), "600", "the card is the user's alone");
  const info = pdfInfo(file);
  assert.equal(info.pages, 1);
  assert.ok(Math.abs(info.width - 153) < 0.5 && Math.abs(info.height - 243) < 0.5, `2.125 x 3.375 in, not ${info.width} x ${info.height} pts`);

  // The card lies inside the 0.1 in margins, scaled to the inner width with its proportions:
  // 1.925 in wide and 3.057 in high, from 0.1 in at the top and the left.
  const dpi = 192;
  const picture = pdfPicture(file, "id-card-pdf", dpi);
  const cardBox = { x: 0.1 * dpi, y: 0.1 * dpi, width: 1.925 * dpi, height: ((1.925 * 324) / 204) * dpi };
  const filePixels = pixels(picture, 51, 81, cardBox);
  const screen = await app.screenshot("id-card-screen");
  const screenPixels = pixels(screen, 51, 81, await screenBox(app, "#id-card-download-zone"));
  assert.ok(spread(filePixels) > 150, "the card's picture is not blank");
  const difference = meanDifference(filePixels, screenPixels);
  t.diagnostic(`mean difference between the card's PDF and the screen: ${difference.toFixed(2)} of 255`);
  assert.ok(difference < 14, `the PDF holds the whole card as the screen shows it (mean difference ${difference.toFixed(1)})`);
  // Below the card and right of it only the white margin is left.
  const page = pixels(picture, 153, 243);
  assert.ok(rowsBrightness(page, 153, 232, 243) > 250, "nothing of the card runs past its foot");
  assert.ok(columnsBrightness(page, 153, 243, 147, 153) > 250, "the right margin is white");

  await driver.findElement(button("Save PDF")).click();
  await eventually(() => finished("Asha Rani_QUELNA_ID (1).pdf"), 60000, "the second download");
  assert.deepEqual(downloads(), ["Asha Rani_QUELNA_ID (1).pdf", "Asha Rani_QUELNA_ID.pdf"]);
  assert.equal(pdfInfo(join(downloadsFolder(), "Asha Rani_QUELNA_ID (1).pdf")).pages, 1);
  await closeDocument();
});

test("a card without a photo or a date of birth shows the placeholder and N/A, and a long course is cut", async () => {
  const { driver } = app;
  await driver.findElement(rowButton(owingId, "Generate ID Card")).click();
  await driver.wait(until.elementLocated(By.css("#id-card-download-zone .id-card-photo-placeholder .fa-user")), 5000);
  assert.deepEqual(await texts(app, ".id-card-code"), ["STU-12345"]);
  assert.deepEqual(await texts(app, ".id-card-dob"), ["N/A"]);
  const course = await driver.executeScript(
    "const value = document.querySelector('.id-card-course'); return { cut: value.scrollWidth > value.clientWidth, width: value.getBoundingClientRect().width };",
  );
  assert.ok(course.cut && course.width <= 100.5, `the course is cut at 100 px (${JSON.stringify(course)})`);
  await closeDocument();
});

const printsFolder = () => join(app.paths.testState, "prints");
const prints = () => (existsSync(printsFolder()) ? readdirSync(printsFolder()).filter((name) => name.endsWith(".pdf")).sort() : []);

async function printOpenDocument(name) {
  const { driver } = app;
  const printed = prints().length;
  await driver.findElement(button("Print")).click();
  const files = await eventually(() => prints().length > printed && prints(), 15000, "the printed PDF");
  const file = join(printsFolder(), files.at(-1));
  // Without blanks: letter-spaced words come out of the PDF one letter at a time.
  const text = execFileSync("pdftotext", [file, "-"], { encoding: "utf8" }).normalize("NFKC").replace(/\s+/g, "");
  pdfPicture(file, name, 60);
  return { text, info: pdfInfo(file) };
}

test("printing either document prints the document alone", async () => {
  const { driver } = app;
  await driver.findElement(rowButton(paidId, "Generate Certificate")).click();
  const certificate = await printOpenDocument("certificate-print");
  await closeDocument();
  for (const shown of ["QUELNA", "CertificateofExcellence", "AshaRani", "ADVANCEDEXCEL", "ID:STU-0007", "Kavrin", "DIRECTOR"])
    assert.ok(certificate.text.includes(shown), `the certificate's print shows ${shown}`);
  assert.equal(certificate.info.pages, 1);

  await driver.findElement(rowButton(paidId, "Generate ID Card")).click();
  const card = await printOpenDocument("id-card-print");
  await closeDocument();
  for (const shown of ["QUELNA", "ASHARANI", "STU-007", "Director'sSignature"]) assert.ok(card.text.includes(shown), `the card's print shows ${shown}`);
  assert.equal(card.info.pages, 1);

  for (const text of [certificate.text, card.text])
    for (const absent of ["SaveHigh-ResPDF", "SavePDF", "Print", "Close", "StudentDirectory", "RaviKumar"])
      assert.ok(!text.includes(absent), `the print leaves out ${absent}`);
});

test("a long name is cut in the document file names, never the part after it", async () => {
  const { driver } = app;
  const latinId = 41;
  const devanagariId = 42;
  // 200 characters of Latin, and 62 of Devanagari (178 bytes of UTF-8).
  const latinName = "Anantharamakrishnan Venugopala ".repeat(7).slice(0, 200);
  const devanagariName = "वेंकटरमण कृष्णमूर्तिसुब्रमण्यम नारायणस्वामी अय्यंगार वेणुगोपाल";
  for (const [id, name] of [
    [latinId, latinName],
    [devanagariId, devanagariName],
  ]) {
    await app.sql(
      `INSERT INTO students (id, full_name, contact_number, course, admission_date, total_fee) VALUES ($1, $2, '9812345678', 'Tally', '2026-01-10', 3000)`,
      [id, name],
    );
    await app.sql("INSERT INTO fees (student_id, amount, payment_mode, payment_date, sync_status) VALUES ($1, 3000, 'Cash', '2026-02-01T10:00:00.000Z', 'pending')", [id]);
  }
  // The directory reads its rows when it is opened.
  await openView(app, "Dashboard");
  await openView(app, "Student Directory");
  await driver.wait(until.elementLocated(rowButton(latinId, "Generate ID Card")), 10000);

  // A download keeps at most 200 bytes of name: the Latin name loses its end, the suffix stays.
  const cardName = `${latinName.slice(0, 200 - "_QUELNA_ID.pdf".length)}_QUELNA_ID.pdf`;
  await driver.findElement(rowButton(latinId, "Generate ID Card")).click();
  await driver.wait(until.elementLocated(By.css("#id-card-download-zone")), 5000);
  await driver.findElement(button("Save PDF")).click();
  await eventually(() => finished(cardName), 60000, `the card downloaded as ${cardName}`);
  await closeDocument();

  // The certificate's suggested name: the Devanagari name loses its last letter (with its vowel
  // sign) to make room for the suffix.
  for (const [id, expected] of [
    [latinId, `${latinName.slice(0, 200 - "_QUELNA_Certificate.pdf".length)}_QUELNA_Certificate.pdf`],
    [devanagariId, `${devanagariName.slice(0, -"ल".length)}_QUELNA_Certificate.pdf`],
  ]) {
    await driver.findElement(rowButton(id, "Generate Certificate")).click();
    const asked = app.dialogs.requests().length;
    app.dialogs.queue(null);
    await driver.findElement(button("Save High-Res PDF")).click();
    const request = await waitForDialog(app, asked + 1);
    assert.equal(request.defaultPath, expected);
    assert.ok(Buffer.byteLength(request.defaultPath) <= 200);
    const saveButton = await driver.wait(until.elementLocated(button("Save High-Res PDF")), 5000);
    await driver.wait(until.elementIsEnabled(saveButton), 5000);
    await closeDocument();
  }
});
