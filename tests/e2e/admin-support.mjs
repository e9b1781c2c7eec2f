// Steps the end-to-end tests of the register views share (staff, task desk, enquiries): open a
// view, fill its form, read its cards, rows and banner in one step each.

import { By, until } from "selenium-webdriver";
import { openView, setValue } from "./session.mjs";

export { bannerText, setValue, sleep, waitForBanner } from "./session.mjs";

// Opens a view of the Administration section and waits for its root element.
export async function openAdminView(app, label, rootCss) {
  await openView(app, label);
  await app.driver.wait(until.elementLocated(By.css(rootCss)), 10000, `${label} did not open`);
}

// Fills the named fields of the view's form (text typed, choices chosen) and leaves it unsent.
export async function fillForm(app, rootCss, values) {
  const form = await app.driver.findElement(By.css(`${rootCss} form`));
  for (const [name, value] of Object.entries(values)) {
    await setValue(app, await form.findElement(By.name(name)), String(value));
  }
  return form;
}

export async function submitForm(app, rootCss, values) {
  const form = await fillForm(app, rootCss, values);
  await form.findElement(By.css("button[type=submit]")).click();
}

// Two clicks on the save button in the same moment, before the page can draw in between.
export async function clickSaveTwice(app, rootCss) {
  await app.driver.executeScript(
    `const button = document.querySelector(arguments[0] + " form button[type=submit]");
     button.click();
     button.click();`,
    rootCss,
  );
}

export async function formValues(app, rootCss, names) {
  return app.driver.executeScript(
    `const [root, names] = arguments;
     const form = document.querySelector(root + " form");
     return Object.fromEntries(names.map((name) => [name, form.elements.namedItem(name).value]));`,
    rootCss,
    names,
  );
}

// The entries of a choice: [value, text] pairs.
export async function optionsOf(app, css) {
  return app.driver.executeScript(
    "return [...document.querySelector(arguments[0]).options].map((option) => [option.value, option.text]);",
    css,
  );
}


export async function cardTexts(app, rootCss) {
  return app.driver.executeScript(
    // The caption and the figure as stored, not as the style sheet capitalises them.
    "return [...document.querySelectorAll(arguments[0] + ' [data-stat-card]')].map((card) => [...card.children].map((part) => part.textContent.trim()).join(' '));",
    rootCss,
  );
}

// Every row of a table, each as its cells' texts with white space folded; a cell holding a
// choice shows the chosen value.
export async function tableRows(app, tableCss) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll(arguments[0] + " tbody tr")].map((row) =>
       [...row.querySelectorAll("td")].map((cell) => {
         const choice = cell.querySelector("select");
         return choice ? choice.value : cell.innerText.replace(/\\s+/g, " ").trim();
       }));`,
    tableCss,
  );
}

export async function waitForRows(app, tableCss, predicate, what) {
  let last;
  await app.driver
    .wait(async () => predicate((last = await tableRows(app, tableCss))), 10000)
    .catch(() => {
      throw new Error(`${what}: the rows were ${JSON.stringify(last)}`);
    });
  return last;
}

// The single line a table shows when no row passes.
export function isEmptyLine(rows, text) {
  return rows.length === 1 && rows[0].length === 1 && rows[0][0] === text;
}

// Presses a row's delete button and answers the question it asks; answers the question's text.
export async function deleteRowAnswering(app, rowCss, buttonTitle, answer) {
  const before = app.dialogs.requests().length;
  await app.driver.findElement(By.css(`${rowCss} button[title="${buttonTitle}"]`)).click();
  const requests = await app.dialogs.waitForRequests(before + 1);
  app.dialogs.queue(answer);
  return requests[before].message;
}

export async function count(app, query, values = []) {
  const [row] = await app.select(query, values);
  return Number(Object.values(row)[0]);
}

// The view keys of the sidebar's entries as the signed-in role sees them, every section open.
export async function menuViewKeys(app) {
  const { driver } = app;
  for (const header of await driver.findElements(By.css(".nav-section[data-open=false] .nav-section-header"))) {
    await header.click();
  }
  return driver.executeScript("return [...document.querySelectorAll('.sidebar nav button[data-view-key]')].map((entry) => entry.dataset.viewKey);");
}

// Ends the session through the header's logout button and its question.
export async function logOut(app) {
  const before = app.dialogs.requests().length;
  app.dialogs.queue("Ok");
  await app.driver.findElement(By.css(".logout-button")).click();
  await app.dialogs.waitForRequests(before + 1);
  await app.driver.wait(until.elementLocated(By.id("login-username")), 10000);
}

// Today's UTC date, as the date fields default to.
export function utcDate(offsetMs = 0) {
  return new Date(Date.now() + offsetMs).toISOString().slice(0, 10);
}
