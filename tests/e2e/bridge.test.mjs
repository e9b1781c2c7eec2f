import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";

let app;
before(async () => {
  app = await launchApp();
});
after(async () => {
  if (app) await app.quit();
});

test("the window main titled with the product name shows the page", async () => {
  assert.equal(await app.driver.getTitle(), "tarvo-computer-app");
  const origin = await app.driver.executeScript("return window.location.origin");
  assert.equal(origin, "qvx://localhost");
  const secure = await app.driver.executeScript("return window.isSecureContext");
  assert.equal(secure, true);
});

test("JSON arguments and answers round-trip through hostBridge", async () => {
  const loaded = await app.invoke("plugin:sql|load", { db: "sqlite:quelna_production.db" });
  assert.deepEqual(loaded, { ok: true, value: "sqlite:quelna_production.db" });
  const rows = await app.invoke("plugin:sql|select", {
    db: "sqlite:quelna_production.db",
    query: "SELECT $1 AS text, $2 AS number, $3 AS empty",
    values: ["नमस्ते \"quoted\"", 12.5, null],
  });
  assert.deepEqual(rows, { ok: true, value: [{ text: "नमस्ते \"quoted\"", number: 12.5, empty: null }] });
});

test("raw bytes travel unchanged both ways and arrive as an ArrayBuffer", async () => {
  const bytes = Array.from({ length: 70000 }, (_, i) => (i * 31) % 256);
  const written = await app.invoke("plugin:fs|write_file", { bytes }, {
    headers: { path: encodeURIComponent("bridge-bytes.bin"), options: JSON.stringify({ baseDir: 15 }) },
  });
  assert.deepEqual(written, { ok: true, value: null });
  const read = await app.invoke("plugin:fs|read_file", { path: "bridge-bytes.bin", options: { baseDir: 15 } });
  assert.equal(read.ok, true);
  assert.equal(read.value.isArrayBuffer, true);
  assert.deepEqual(read.value.bytes, bytes);
});

test("a refused call reaches the page with its exact text", async () => {
  const cases = [
    ["plugin:dialog|confirm", "Command plugin:dialog|confirm not allowed by ACL"],
    ["plugin:nothing|here", "Command plugin:nothing|here not allowed by ACL"],
    ["plugin:http|fetch", "plugin http not found"],
    ["plugin:app|version", "Command version not found"],
  ];
  for (const [command, text] of cases) {
    assert.deepEqual(await app.invoke(command, {}), { ok: false, error: text }, command);
  }
});

test("closing the window ends the program with status 0", async () => {
  const second = await launchApp();
  // The session loses its window while the script runs, so the call itself may fail.
  await second.driver.executeScript("window.close()").catch(() => {});
  assert.equal(await second.exitStatus(10000), 0);
  await second.quit().catch(() => {});
});

test("new-window links open with the desktop's handler, web addresses only, and the page goes on", async () => {
  const linksFile = join(app.paths.testState, "opened-links.txt");
  const opened = () => (existsSync(linksFile) ? readFileSync(linksFile, "utf8").trim().split("\n") : []);
  // Links open on a click of the user's, so the test clicks through WebDriver.
  await app.driver.executeScript(`
    const anchor = document.createElement("a");
    anchor.id = "chat-link";
    anchor.href = "https://wa.me/919876543210?text=Fee%20reminder";
    anchor.target = "_blank";
    anchor.textContent = "chat";
    const button = document.createElement("button");
    button.id = "open-buttons";
    button.textContent = "open";
    button.onclick = () => {
      window.open("https://example.org/from-window-open", "_blank");
      window.open("file:///etc/passwd", "_blank");
      button.dataset.wentOn = "yes";
    };
    document.body.prepend(anchor, button);`);
  await app.driver.findElement(By.id("chat-link")).click();
  await app.driver.findElement(By.id("open-buttons")).click();
  assert.equal(await app.driver.executeScript("return document.getElementById('open-buttons').dataset.wentOn"), "yes");
  await app.driver.wait(async () => opened().length >= 2, 5000, "the links were not opened");
  await new Promise((done) => setTimeout(done, 300));
  assert.deepEqual(opened().sort(), [
    "https://example.org/from-window-open",
    "https://wa.me/919876543210?text=Fee%20reminder",
  ]);
});
