// The student sync in the real program, against an HTTPS server of the test's own on the
// loopback address: what is posted, in which order, what gets marked, and what a failure,
// an edit during a post and a logout during a pass do.

import { test } from "node:test";
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
import { launchApp } from "./harness.mjs";
import { consoleEntries, logout, pageSettled, recordConsole, signIn, sleep } from "./session.mjs";
import { eventually } from "./fees-support.mjs";
import { pageOrigin, startSyncServer } from "./sync-server.mjs";

async function addPending(app, name, phone, course, fee, status = "pending") {
  const [, id] = await app.sql(
    `INSERT INTO students (full_name, contact_number, course, admission_date, total_fee, sync_status)
     VALUES ($1, $2, $3, '2024-03-05', $4, $5)`,
    [name, phone, course, fee, status],
  );
  return id;
}

async function statusOf(app, id) {
  return (await app.select("SELECT sync_status FROM students WHERE id = $1", [id]))[0].sync_status;
}

async function badgeText(app) {
  return app.driver.executeScript("const badge = document.querySelector('.sync-badge'); return badge ? badge.textContent.trim() : null;");
}

async function addAccount(app, username, password, role) {
  await app.sql(
    "CREATE TABLE IF NOT EXISTS erp_users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL, password TEXT NOT NULL, staff_name TEXT NOT NULL, role TEXT NOT NULL)",
  );
  await app.sql("INSERT INTO erp_users (username, password, staff_name, role) VALUES ($1, $2, $3, $4)", [username, password, `${role} Person`, role]);
}

// Each test gets a server and a program of its own, both stopped at its end.
async function withSync(options, run) {
  const server = await startSyncServer(options.server);
  const app = await launchApp({ env: options.withAddress === false ? {} : server.env });
  try {
    await run(app, server);
  } finally {
    await app.quit();
    await server.close();
  }
}

test("three pending students with a 500 for the second: the first and third are marked, one post after another", async () => {
  await withSync({}, async (app, server) => {
    const first = await addPending(app, "Ananyā Iyer", "98765 43210", "Tally", 4500.5);
    const second = await addPending(app, "Bilal \"BK\" Khan", "9000000001", "DCA", 12000);
    const capital = await addPending(app, "Capital Pending", "9000000009", "Web", 100, "Pending");
    const synced = await addPending(app, "Already Synced", "9000000008", "Web", 100, "synced");
    const third = await addPending(app, "Chitra", "", "", 0);
    server.answerNext(200);
    server.answerNext(500);
    server.answerNext(201);
    await signIn(app);
    const requests = await server.waitForRequests(3);
    await eventually(async () => (await badgeText(app)) === "Sheets Backup: Active" && (await statusOf(app, third)) === "synced", 15000, "the pass's end");
    await pageSettled(app);
    assert.equal(requests.length, 3, "nothing more is posted");
    assert.deepEqual(
      requests.map((request) => request.body),
      [
        Buffer.from(`{"id":${first},"fullName":"Ananyā Iyer","phone":"98765 43210","course":"Tally","fee":4500.5}`, "utf8"),
        Buffer.from(`{"id":${second},"fullName":"Bilal \\"BK\\" Khan","phone":"9000000001","course":"DCA","fee":12000}`, "utf8"),
        Buffer.from(`{"id":${third},"fullName":"Chitra","phone":"","course":"","fee":0}`, "utf8"),
      ],
    );
    for (const request of requests) {
      assert.equal(request.method, "POST");
      assert.equal(request.path, "/students/sync");
      assert.equal(request.origin, pageOrigin);
      assert.equal(request.contentType, "text/plain;charset=UTF-8");
    }
    assert.deepEqual(
      [await statusOf(app, first), await statusOf(app, second), await statusOf(app, third), await statusOf(app, capital), await statusOf(app, synced)],
      ["synced", "pending", "synced", "Pending", "synced"],
    );
  });
});

test("a 302 to a GET endpoint leaves the student pending and is not followed; the next student's 200 marks it synced", async () => {
  await withSync({}, async (app, server) => {
    const redirected = await addPending(app, "Asha Rao", "9876543210", "Tally", 5000);
    const taken = await addPending(app, "Bilal Khan", "9000000001", "DCA", 12000);
    server.answerNext(302, { Location: "/students/received" });
    server.answerNext(200);
    await signIn(app);
    await server.waitForRequests(2);
    await eventually(async () => (await badgeText(app)) === "Sheets Backup: Active" && (await statusOf(app, taken)) === "synced", 15000, "the pass's end");
    await pageSettled(app);
    assert.deepEqual(
      server.requests.map((request) => `${request.method} ${request.path}`),
      ["POST /students/sync", "POST /students/sync"],
      "the redirect is never followed",
    );
    assert.equal(JSON.parse(server.requests[1].body.toString("utf8")).id, taken);
    assert.equal(await statusOf(app, redirected), "pending");
  });
});

test("with no server listening the pass ends at the first post, everything stays pending, and the console names no address", async () => {
  await withSync({ server: { listening: false } }, async (app, server) => {
    const first = await addPending(app, "Asha", "1", "Tally", 100);
    const second = await addPending(app, "Bilal", "2", "Tally", 100);
    await recordConsole(app);
    await signIn(app);
    let failures = [];
    await eventually(async () => {
      failures = (await consoleEntries(app)).filter((entry) => entry.args[0] === "Sync failed:");
      return failures.length > 0;
    }, 15000, "the sync's failure on the console");
    await eventually(async () => (await badgeText(app)) === "Sheets Backup: Active", 15000, "the badge's return");
    assert.equal(failures.length, 1);
    assert.equal(failures[0].level, "error");
    for (const text of failures[0].args) {
      assert.ok(!text.includes("127.0.0.1") && !text.includes(String(server.port)), `the failure names the address: ${text}`);
    }
    assert.deepEqual([await statusOf(app, first), await statusOf(app, second)], ["pending", "pending"]);
  });
});

test("an edit saved while its post is held open stays pending and goes out with the next pass", async () => {
  await withSync({}, async (app, server) => {
    const id = await addPending(app, "Asha Rao", "9876543210", "Tally", 5000);
    const held = server.holdNext();
    await signIn(app);
    await held.arrived;
    await eventually(async () => (await badgeText(app)) === "Sheets Backup: Syncing...", 15000, "the badge while the post is held");
    assert.equal(
      (await app.driver.findElements(By.css(".sync-badge .fa-sync.fa-spin"))).length,
      1,
      "the turning icon while a pass runs",
    );
    // The directory's edit writes every column and sets the row pending again.
    await app.sql("UPDATE students SET full_name = $1, total_fee = $2, sync_status = 'pending' WHERE id = $3", ["Asha R. Rao", 5500, id]);
    held.release(200);
    await eventually(async () => (await badgeText(app)) === "Sheets Backup: Active", 15000, "the pass's end");
    assert.equal(await statusOf(app, id), "pending");

    // The next pass, at the next sign-in, posts the edited record and marks it.
    await logout(app);
    await signIn(app);
    const requests = await server.waitForRequests(2);
    await eventually(async () => (await statusOf(app, id)) === "synced", 15000, "the edited row's mark");
    assert.equal(requests[1].body.toString("utf8"), `{"id":${id},"fullName":"Asha R. Rao","phone":"9876543210","course":"Tally","fee":5500}`);
  });
});

test("a teacher's pass goes on after logout and marks its remaining students, with no badge shown", async () => {
  await withSync({}, async (app, server) => {
    await addAccount(app, "tutor", "tutor-pass", "Teacher");
    const first = await addPending(app, "Asha", "1", "Tally", 100);
    const second = await addPending(app, "Bilal", "2", "Tally", 100);
    const held = server.holdNext();
    await signIn(app, "tutor", "tutor-pass");
    await held.arrived;
    assert.equal(await badgeText(app), null, "only the administrator sees the badge");
    await logout(app);
    held.release(200);
    const requests = await server.waitForRequests(2);
    await eventually(async () => (await statusOf(app, second)) === "synced", 15000, "the second student's mark after logout");
    assert.equal(await statusOf(app, first), "synced");
    assert.equal(JSON.parse(requests[1].body).id, second);
    await pageSettled(app);
    assert.equal(requests.length, 2, "no new pass after logout");
  });
});

test("a build without a sync address posts nothing, and its page cannot reach the server", async () => {
  await withSync({ withAddress: false }, async (app, server) => {
    const id = await addPending(app, "Asha", "1", "Tally", 100);
    await recordConsole(app);
    await signIn(app);
    await sleep(3000);
    assert.deepEqual(server.requests, []);
    assert.equal(await statusOf(app, id), "pending");
    assert.equal(await badgeText(app), "Sheets Backup: Active");
    assert.deepEqual((await consoleEntries(app)).filter((entry) => entry.args[0] === "Sync failed:"), []);
    // Not even the page's own script can post there: its policy admits no such origin.
    const outcome = await app.driver.executeAsyncScript(
      `const done = arguments[1];
       fetch(arguments[0], { method: "POST", body: "{}" }).then(() => done("answered"), (error) => done("refused: " + error));`,
      server.endpoint,
    );
    assert.match(outcome, /^refused: /);
    assert.deepEqual(server.requests, []);
  });
});
