import { test, before, after } from "node:test";
import assert from "node:assert/strict";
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
