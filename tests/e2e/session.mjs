// Steps on the page that several end-to-end tests share.

import { By, until } from "selenium-webdriver";

// Signs in through the real sign-in screen, as the tests' first-run administrator unless told
// otherwise (the test build's password is "test-admin-pass").
export async function signIn(app, username = "admin", password = "test-admin-pass") {
  const { driver } = app;
  const user = await driver.wait(until.elementLocated(By.id("login-username")), 15000);
  await user.sendKeys(username);
  await driver.findElement(By.id("login-password")).sendKeys(password);
  await driver.findElement(By.css("form.login-form button[type=submit]")).click();
  await driver.wait(until.elementLocated(By.css(".app-container .sidebar")), 15000, "sign-in did not reach the shell");
}

// An XPath string literal for any text, quotes included.
export function xpathText(text) {
  return text.includes("'") ? `concat('${text.split("'").join(`', "'", '`)}')` : `'${text}'`;
}

// Opens a view from the sidebar, opening its section first when it is closed.
export async function openView(app, label, sectionKey) {
  const { driver } = app;
  if (sectionKey) {
    const section = await driver.findElement(By.css(`.nav-section[data-section="${sectionKey}"]`));
    if ((await section.getAttribute("data-open")) !== "true") {
      await clickInScrolledBox(app, await section.findElement(By.css(".nav-section-header")));
    }
  }
  const entry = await driver.wait(
    until.elementLocated(By.xpath(`//nav//button[normalize-space(.)=${xpathText(label)}]`)),
    5000,
  );
  await clickInScrolledBox(app, entry);
}

// In the default window the menu, like a long form, scrolls inside its own box. WebKit's
// driver refuses to click or type into an element of such a box once the box has scrolled
// ("element not interactable"), although a person can: the element is brought into view and
// clicked the way the page's own script would.
export async function clickInScrolledBox(app, element) {
  await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' });", element);
  try {
    await element.click();
  } catch (error) {
    if (error.name !== "ElementNotInteractableError") throw error;
    await app.driver.executeScript("arguments[0].click();", element);
  }
}

// Submits the sign-in form and waits for its outcome: "shell", or the message the screen shows.
export async function trySignIn(app, username, password) {
  const { driver } = app;
  for (const [id, text] of [["login-username", username], ["login-password", password]]) {
    const field = await driver.wait(until.elementLocated(By.id(id)), 15000);
    await field.clear();
    await field.sendKeys(text);
  }
  await driver.findElement(By.css("form.login-form button[type=submit]")).click();
  let outcome = null;
  await driver.wait(
    async () => {
      outcome = await driver.executeScript(`
        if (document.querySelector('.app-container')) return 'shell';
        const button = document.querySelector('form.login-form button[type=submit]');
        const message = document.querySelector('.login-message');
        return button && !button.disabled && message ? message.textContent : null;`);
      return outcome !== null;
    },
    15000,
    `sign-in of ${JSON.stringify(username)} gave no outcome`,
  );
  return outcome;
}

// Logs out through the header's button, answering its question with OK.
export async function logout(app) {
  const before = app.dialogs.requests().length;
  app.dialogs.queue("Ok");
  await app.driver.findElement(By.css(".logout-button")).click();
  await app.dialogs.waitForRequests(before + 1);
  await app.driver.wait(until.elementLocated(By.id("login-username")), 10000);
}

// Sets a form control the way typing or choosing would, so React sees the change (time and
// date fields, selects, and text where sendKeys would only append).
export async function setControlValue(app, element, value) {
  await app.driver.executeScript(
    `const [element, value] = arguments;
     const prototype = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(prototype, "value").set.call(element, value);
     element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));`,
    element,
    value,
  );
}

// The dialog request number `count` (1-based), once it has been made.
export async function waitForDialog(app, count) {
  return (await app.dialogs.waitForRequests(count))[count - 1];
}
