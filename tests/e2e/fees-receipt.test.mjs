// The fee receipt printed in the real program: the page's print goes to a PDF file in the test
// build, which must be exactly one A4 page holding both copies and none of the buttons.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { artifactsDir, launchApp } from "./harness.mjs";
import { addStudent, setValue, eventually, openView, replaceText, signIn, texts, waitForBannerToClear } from "./fees-support.mjs";

let app;
let studentId;

before(async () => {
  app = await launchApp();
  await signIn(app);
  studentId = await addStudent(app, { name: "Farhan Qureshi", course: "Advanced Excel", fee: 18500 });
  await openView(app, "Fees Management");
});

after(async () => {
  if (app) await app.quit();
});

const printsFolder = () => join(app.paths.testState, "prints");
const printedFiles = () => (existsSync(printsFolder()) ? readdirSync(printsFolder()).filter((name) => name.endsWith(".pdf")).sort() : []);

test("the receipt prints as one A4 page with both copies and no buttons", async () => {
  const { driver } = app;
  await eventually(async () => (await texts(app, "#fee-student option")).length === 2, 5000, "the student list");
  await setValue(app, "#fee-student", String(studentId));
  await eventually(async () => (await texts(app, ".fees-balance"))[0] === "Pending Balance: ₹18,500", 5000, "the balance");
  await replaceText(app, "#fee-amount", "7250");
  await setValue(app, "#fee-mode", "Bank Transfer");
  await driver.findElement(By.id("fee-submit")).click();
  await driver.wait(until.elementLocated(By.css("#print-canvas")), 10000);
  await app.screenshot("fees-receipt-on-screen");

  // While the receipt is shown the page behind it does not scroll.
  assert.equal(await driver.executeScript("return document.body.style.overflow"), "hidden");

  await driver.findElement(By.xpath("//button[normalize-space()='Generate Full Page Print']")).click();
  const [file] = await eventually(() => printedFiles().length > 0 && printedFiles(), 15000, "the printed PDF");
  const pdf = join(printsFolder(), file);

  const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
  assert.match(info, /^Pages:\s+1$/m);
  assert.match(info, /^Page size:\s+595(\.\d+)? x 842(\.\d+)? pts \(A4\)$/m);

  // NFKC undoes the ligatures the PDF's fonts use ("ﬃ" in "Office").
  const text = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" }).normalize("NFKC");
  const [payment] = await app.select("SELECT receipt_no, payment_date FROM fees WHERE student_id = $1", [studentId]);
  const code = `INV-${new Date(payment.payment_date).getFullYear()}-${String(payment.receipt_no).padStart(4, "0")}`;
  const count = (needle) => text.split(needle).length - 1;
  for (const needle of [
    "QUELNA",
    code,
    "STU-001",
    "Farhan Qureshi",
    "Advanced Excel",
    "Bank Transfer",
    "₹7,250",
    "Remaining Balance: ₹11,250",
    "Student Signature",
    "Authorized Signatory",
  ])
    assert.equal(count(needle), 2, `both copies print ${needle}`);
  assert.equal(count("Office Copy"), 1);
  assert.equal(count("Student Copy"), 1);
  for (const absent of ["Dismiss View", "Generate Full Page Print", "Detach Here", "Collect Fee", "Recent Transactions"])
    assert.equal(count(absent), 0, `the print leaves out ${absent}`);

  // A picture of the printed page, to look at.
  mkdirSync(artifactsDir, { recursive: true });
  execFileSync("pdftoppm", ["-png", "-r", "80", "-singlefile", pdf, join(artifactsDir, "fees-receipt-print")]);
  assert.ok(existsSync(join(artifactsDir, "fees-receipt-print.png")));

  // The overlay stays open after printing; Dismiss View closes it and the body scrolls again.
  assert.equal((await driver.findElements(By.css("#print-canvas"))).length, 1);
  await driver.findElement(By.xpath("//button[normalize-space()='Dismiss View']")).click();
  assert.equal((await driver.findElements(By.css("#print-canvas"))).length, 0);
  assert.notEqual(await driver.executeScript("return document.body.style.overflow"), "hidden");
});

test("a reprint prints again, to a page of its own", async () => {
  const { driver } = app;
  const [payment] = await app.select("SELECT receipt_no FROM fees WHERE student_id = $1", [studentId]);
  // The payment's banner above the list goes by its timer and moves the list; the click waits.
  await waitForBannerToClear(app, ".fees-collect");
  await driver.findElement(By.css(`.fees-transaction[data-receipt-no="${payment.receipt_no}"] button[title="Print Receipt"]`)).click();
  await driver.wait(until.elementLocated(By.css("#print-canvas")), 10000);
  await driver.findElement(By.xpath("//button[normalize-space()='Generate Full Page Print']")).click();
  const files = await eventually(() => printedFiles().length === 2 && printedFiles(), 15000, "the second PDF");
  const pdf = join(printsFolder(), files[1]);
  assert.match(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }), /^Pages:\s+1$/m);
  const text = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });
  assert.equal(text.split("Remaining Balance: ₹11,250").length - 1, 2);
});
