// Who reaches the academic registers in the real program: the roles their menu entries list.

import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "./harness.mjs";
import { eventually, openView, signIn, texts } from "./fees-support.mjs";

test("a receptionist's menu offers the attendance register but not the exam board", async () => {
  const app = await launchApp();
  try {
    await app.sql(
      "CREATE TABLE IF NOT EXISTS erp_users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL, password TEXT NOT NULL, staff_name TEXT NOT NULL, role TEXT NOT NULL)",
    );
    await app.sql("INSERT INTO erp_users (username, password, staff_name, role) VALUES ('desk', 'desk-pass', 'Desk Person', 'Receptionist')");
    await signIn(app, "desk", "desk-pass");
    const offered = await app.driver.executeScript(
      "return [...document.querySelectorAll('.sidebar [data-view-key]')].map((entry) => entry.dataset.viewKey);",
    );
    assert.ok(offered.includes("Attendance"), `the menu: ${offered}`);
    assert.ok(!offered.includes("Exam & Marks"), `the menu: ${offered}`);
    await openView(app, "Attendance");
    await eventually(async () => (await texts(app, ".attendance-prompt")).length === 1, 10000, "the register for a receptionist");
  } finally {
    await app.quit();
  }
});
