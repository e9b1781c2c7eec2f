// The stock inventory in the real program: receipts that add up and replace the threshold,
// the one-unit steps that refuse to go below zero and count every click, and removal.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { checkViewFits } from "./layout.mjs";
import { atBothWindowSizes, choicesCut, openView, registerColumns, setValue, signIn, textsCut, waitForDialog } from "./session.mjs";

const SAVED = "✅ Inventory stock ledger synchronized!";
const BELOW_ZERO = "Operation rejected: Quantities cannot drop below zero bounds.";

async function openInventory(app) {
  await openView(app, "Inventory", "Administration");
  await app.driver.wait(until.elementLocated(By.css(".inventory-table")), 10000);
}

async function receive(app, { name, category, quantity, threshold }) {
  const form = await app.driver.findElement(By.css(".inventory-ledger form"));
  for (const [field, value] of [["item_name", name], ["quantity", quantity], ["min_threshold", threshold]]) {
    const input = await form.findElement(By.name(field));
    await input.clear();
    await input.sendKeys(String(value));
  }
  if (category) await setValue(app, await form.findElement(By.name("category")), category);
  await form.findElement(By.css("button[type=submit]")).click();
}

async function screenState(app) {
  return app.driver.executeScript(`
    const rows = [...document.querySelectorAll(".inventory-table tbody tr")].map((row) =>
      [...row.querySelectorAll("td")].slice(0, 3).map((cell) => cell.innerText.replace(/\\s+/g, " ").trim()));
    const cards = [...document.querySelectorAll(".inventory-ledger [data-stat-value]")].map((card) => card.textContent.trim());
    const banner = document.querySelector(".inventory-ledger .status-banner");
    return { rows, cards, banner: banner ? banner.textContent.trim() : "" };`);
}

async function waitForScreen(app, predicate, what) {
  let last;
  await app.driver.wait(async () => predicate((last = await screenState(app))), 10000, what).catch((error) => {
    throw new Error(`${error.message}; screen was ${JSON.stringify(last)}`);
  });
  return last;
}

// A row's button, scrolled into sight first: in a narrow window the table scrolls sideways
// inside its own box, as a user would scroll it.
async function stepButton(app, name, title) {
  const button = await app.driver.findElement(By.css(`.inventory-table tr[data-item-name="${name}"] button[title="${title}"]`));
  await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center', inline: 'center' });", button);
  return button;
}

async function storedItem(app, name) {
  return (await app.select("SELECT item_name, category, quantity, min_threshold FROM erp_inventory WHERE item_name = $1", [name]))[0];
}

test("receipts add to an item, replace its threshold and keep its first category", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openInventory(app);
    await waitForScreen(app, (s) => s.rows.length === 1 && s.rows[0][0] === "No active assets found matching current parameters.", "empty list");

    await receive(app, { name: "  USB Mouse ", quantity: 10, threshold: 3 });
    let screen = await waitForScreen(app, (s) => s.banner === SAVED && s.rows[0][0].startsWith("USB Mouse"), "mouse received");
    assert.deepEqual(screen.rows, [["USB Mouse Limit Trigger Alert below 3 units", "Hardware", "10 Available"]]);
    assert.deepEqual(screen.cards, ["10 Units", "0 Items Warning"]);
    const form = await app.driver.findElement(By.css(".inventory-ledger form"));
    assert.equal(await form.findElement(By.name("min_threshold")).getAttribute("value"), "5");
    assert.equal(await form.findElement(By.name("item_name")).getAttribute("value"), "");

    await receive(app, { name: "USB Mouse", category: "Lab Assets", quantity: 0, threshold: 12 });
    screen = await waitForScreen(app, (s) => s.rows[0][2] === "10 Low Stock", "mouse turned low");
    assert.deepEqual(screen.cards, ["10 Units", "1 Items Warning"]);
    assert.deepEqual(await storedItem(app, "USB Mouse"), { item_name: "USB Mouse", category: "Hardware", quantity: 10, min_threshold: 12 });

    // A threshold of 0 becomes 5; a name differing in letter case is another item; a negative
    // receipt may take the stock below zero.
    await receive(app, { name: "usb mouse", category: "Miscellaneous", quantity: 2, threshold: 0 });
    await waitForScreen(app, (s) => s.rows.length === 2, "second item");
    assert.deepEqual(await storedItem(app, "usb mouse"), { item_name: "usb mouse", category: "Miscellaneous", quantity: 2, min_threshold: 5 });
    await receive(app, { name: "usb mouse", quantity: -4, threshold: 5 });
    screen = await waitForScreen(app, (s) => s.rows[1]?.[2] === "-2 Available", "negative stock");
    assert.deepEqual(screen.cards, ["8 Units", "1 Items Warning"]);

    await checkViewFits(app, "inventory");

    // The cards' figures, the form's choices and the list's texts show whole at both sizes;
    // side by side, the list panel is twice as wide as the form panel.
    let sideBySide = 0;
    await atBothWindowSizes(app, async (size) => {
      const at = `${size.width} x ${size.height}`;
      assert.deepEqual(await textsCut(app, ".inventory-ledger"), [], at);
      assert.deepEqual(await choicesCut(app, ".inventory-ledger form"), [], at);
      const warning = await app.driver.executeScript(`
        const figure = [...document.querySelectorAll(".inventory-ledger [data-stat-value]")].find((element) => element.textContent.includes("Items Warning"));
        return { inside: figure.scrollWidth <= figure.clientWidth, size: parseFloat(getComputedStyle(figure).fontSize) };`);
      assert.deepEqual(warning, { inside: true, size: 28 }, `${at}: the low-stock figure`);
      const { form, list } = await registerColumns(app, ".inventory-ledger");
      if (Math.abs(form.top - list.top) < 1) {
        sideBySide += 1;
        assert.ok(Math.abs(list.width / form.width - 2) < 0.02, `${at}: the list is ${(list.width / form.width).toFixed(2)} times the form's width`);
      } else {
        assert.ok(list.top >= form.bottom, `${at}: the list under the form`);
      }
    });
    assert.ok(sideBySide > 0, "in the large window the panels stand side by side");
  } finally {
    await app.quit();
  }
});

test("the steps refuse below zero with nothing written, count every quick click, and removal asks", async () => {
  const app = await launchApp();
  try {
    await signIn(app);
    await openInventory(app);
    await receive(app, { name: "Marker", quantity: 0, threshold: 2 });
    await waitForScreen(app, (s) => s.rows[0]?.[2] === "Out of Stock", "marker out of stock");

    let asked = app.dialogs.requests().length;
    app.dialogs.queue("Ok");
    await (await stepButton(app, "Marker", "Consume / Issue Asset")).click();
    assert.equal((await waitForDialog(app, asked + 1)).message, BELOW_ZERO);
    assert.equal((await storedItem(app, "Marker")).quantity, 0);

    // Two clicks before the list is read again add two, not one.
    const plus = await stepButton(app, "Marker", "Increment Stock");
    await app.driver.executeScript("arguments[0].click(); arguments[0].click();", plus);
    await waitForScreen(app, (s) => s.rows[0]?.[2] === "2 Low Stock", "two added");
    assert.equal((await storedItem(app, "Marker")).quantity, 2);

    // A receipt that arrived meanwhile is kept: the step works on the stored quantity.
    await app.sql("UPDATE erp_inventory SET quantity = quantity + 5 WHERE item_name = 'Marker'");
    await (await stepButton(app, "Marker", "Consume / Issue Asset")).click();
    await waitForScreen(app, (s) => s.rows[0]?.[2] === "6 Available", "receipt kept");

    // The database refuses too when the shown quantity is out of date.
    await app.sql("UPDATE erp_inventory SET quantity = 0 WHERE item_name = 'Marker'");
    asked = app.dialogs.requests().length;
    app.dialogs.queue("Ok");
    await (await stepButton(app, "Marker", "Consume / Issue Asset")).click();
    assert.equal((await waitForDialog(app, asked + 1)).message, BELOW_ZERO);
    await waitForScreen(app, (s) => s.rows[0]?.[2] === "Out of Stock", "list read again");
    assert.equal((await storedItem(app, "Marker")).quantity, 0);

    asked = app.dialogs.requests().length;
    await (await stepButton(app, "Marker", "Remove Stock Item")).click();
    assert.equal((await waitForDialog(app, asked + 1)).message, "Permanently remove item entry asset row [Marker] from stock logs?");
    app.dialogs.queue("Ok");
    await waitForScreen(app, (s) => s.rows.length === 1 && s.rows[0][0].startsWith("No active assets"), "marker removed");
    assert.equal(await storedItem(app, "Marker"), undefined);
  } finally {
    await app.quit();
  }
});
