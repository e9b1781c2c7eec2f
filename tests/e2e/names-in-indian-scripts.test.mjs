// Names in the scripts of India, as the institute's staff type them: drawn as letters, not as
// boxes, in the directory, on the fee desk and on the printed receipt, whose PDF then holds
// the name as text in both copies.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { addPayment, addStudent, eventually, setValue, replaceText, texts } from "./fees-support.mjs";
import { openView, signIn, textPictureSource, textsWithoutGlyphs } from "./session.mjs";

// One name in each script, with its conjuncts, vowel signs and marks.
const names = {
  Devanagari: "अनन्या गुप्ता",
  Bengali: "সৌমিত্র চট্টোপাধ্যায়",
  Gurmukhi: "ਹਰਪ੍ਰੀਤ ਕੌਰ",
  Gujarati: "હેતલ પટેલ",
  Odia: "ସୁବ୍ରତ ମହାନ୍ତି",
  Tamil: "கார்த்திகேயன் சுப்பிரமணியம்",
  Telugu: "వెంకట లక్ష్మి",
  Kannada: "ಮಂಜುನಾಥ ಗೌಡ",
  Malayalam: "അനഘ കൃഷ്ണൻ",
};
// A Devanagari name without joined letter forms: the web view's PDF writer maps every one of
// its glyphs back to its letter, so the printed text can be compared whole.
const receiptName = "कमला देवी";

let app;
let receiptStudent;

before(async () => {
  app = await launchApp();
  await signIn(app);
  for (const name of Object.values(names)) {
    const id = await addStudent(app, { name, fee: 12000 });
    await addPayment(app, id, 3000);
  }
  receiptStudent = await addStudent(app, { name: receiptName, course: "Tally Prime", fee: 9000 });
});

after(async () => {
  if (app) await app.quit();
});

test("the directory draws names in the nine scripts as letters", async () => {
  // Tall enough for the list to draw every row at once.
  await app.driver.manage().window().setRect({ width: 1280, height: 1000 });
  await openView(app, "Student Directory");
  await eventually(async () => (await texts(app, ".directory__full-name")).length === 10, 10000, "the ten students");
  const shown = await texts(app, ".directory__full-name");
  for (const name of Object.values(names)) assert.ok(shown.includes(name), `the directory lists ${name}`);
  assert.deepEqual(await textsWithoutGlyphs(app, ".directory__full-name"), []);
  await app.screenshot("names-in-indian-scripts-directory");
});

test("the check tells a box from a letter", async () => {
  // A letter of a script no installed face has (Ol Chiki) is drawn as a box, and the check
  // must say so: otherwise its empty answers above would prove nothing.
  await app.driver.executeScript(`const probe = document.createElement("span"); probe.id = "box-probe";
    probe.textContent = "ᱚ A"; document.body.appendChild(probe);`);
  const answer = await textsWithoutGlyphs(app, "#box-probe");
  await app.driver.executeScript(`document.getElementById("box-probe").remove();`);
  assert.deepEqual(answer, [{ text: "ᱚ A", boxes: "ᱚ" }]);
});

test("the fee desk draws the names in its list and the receipt prints a Devanagari name in both copies", async () => {
  const { driver } = app;
  await openView(app, "Fees Management");
  await eventually(async () => (await texts(app, ".fees-transaction__name")).length === 9, 10000, "the nine payments");
  const listed = await texts(app, ".fees-transaction__name");
  for (const name of Object.values(names)) assert.ok(listed.includes(name), `the desk lists ${name}`);
  assert.deepEqual(await textsWithoutGlyphs(app, ".fees-transaction__name"), []);

  await setValue(app, "#fee-student", String(receiptStudent));
  await eventually(async () => (await texts(app, ".fees-balance"))[0] === "Pending Balance: ₹9,000", 5000, "the balance");
  await replaceText(app, "#fee-amount", "4500");
  await driver.findElement(By.id("fee-submit")).click();
  await driver.wait(until.elementLocated(By.css("#print-canvas .receipt-student-name")), 10000);
  assert.deepEqual(await texts(app, ".receipt-student-name"), [`: ${receiptName}`, `: ${receiptName}`]);
  assert.deepEqual(await textsWithoutGlyphs(app, ".receipt-student-name"), []);

  const folder = join(app.paths.testState, "prints");
  const printed = () => (existsSync(folder) ? readdirSync(folder).filter((name) => name.endsWith(".pdf")) : []);
  await driver.findElement(By.xpath("//button[normalize-space()='Generate Full Page Print']")).click();
  const [file] = await eventually(() => printed().length > 0 && printed(), 15000, "the printed PDF");
  const pdf = join(folder, file);
  assert.match(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }), /^Pages:\s+1$/m);
  // A name drawn as boxes leaves no text in the PDF, and no Devanagari face among its fonts.
  // (The text comes out with a blank before a vowel sign drawn ahead of its letter's right side.)
  const text = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });
  const withoutBlanks = (value) => value.replace(/\s+/g, "");
  assert.equal(withoutBlanks(text).split(withoutBlanks(receiptName)).length - 1, 2, `both copies print ${receiptName}:\n${text}`);
  assert.match(execFileSync("pdffonts", [pdf], { encoding: "utf8" }), /Devanagari/);
});

test("the page's font list draws with the installed faces: Latin in DejaVu Sans, the scripts of India in their Noto Sans UI faces", async () => {
  const same = await app.driver.executeAsyncScript(`const done = arguments[0];
    (async () => {
      const picture = ${textPictureSource(320, 8)};
      const list = getComputedStyle(document.querySelector(".sidebar")).fontFamily;
      const answers = {};
      for (const [font, face, text] of [
        ["700 28px", '"DejaVu Sans"', "Wage Slip"],
        ["italic 400 28px", '"DejaVu Sans"', "Wage Slip"],
        ["400 28px", '"Noto Sans Devanagari UI"', "अनन्या"],
        ["700 28px", '"Noto Sans Tamil UI"', "கார்த்தி"],
        ["400 28px", '"Noto Sans Malayalam UI"', "കൃഷ്ണൻ"],
      ]) {
        const shown = await picture(font + " " + list, text);
        // The control: the picture tells faces apart (for the Latin text the serif face draws
        // otherwise; for a script of India, which has one face here that serif would find too,
        // boxes draw otherwise).
        const other = /[a-z]/i.test(text) ? font + " serif" : font + " monospace";
        const otherText = /[a-z]/i.test(text) ? text : "\u{10fffd}".repeat(text.length);
        answers[font + " " + text] = { sameAsFace: shown === (await picture(font + " " + face, text)), unlikeOther: shown !== (await picture(other, otherText)) };
      }
      // Each family of the list is a face of the page's own, found without asking the system.
      const faces = {};
      for (const family of ['"Segoe UI"', "Tahoma", "Geneva", "Verdana"])
        faces[family] = (await document.fonts.load("400 16px " + family, "Ag")).filter((face) => face.status === "loaded").length;
      return { list, answers, faces };
    })().then(done, (error) => done(String(error)));`);
  assert.equal(same.list, '"Segoe UI", Tahoma, Geneva, Verdana, sans-serif');
  for (const [text, answer] of Object.entries(same.answers)) assert.deepEqual(answer, { sameAsFace: true, unlikeOther: true }, text);
  for (const [family, count] of Object.entries(same.faces)) assert.ok(count >= 1, `${family} is one of the page's faces`);
});
