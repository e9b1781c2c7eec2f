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
