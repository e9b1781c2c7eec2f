import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, openSync, readSync, closeSync } from "node:fs";
import { launchApp, removeRunFolder } from "./harness.mjs";

const db = "sqlite:quelna_production.db";
let app;
let root;

// The folder is kept past quit so the last test can look at the files the closed pools left.
before(async () => {
  app = await launchApp({ keepFolder: true });
  root = app.paths.root;
});
after(async () => {
  if (app) await app.quit().catch(() => {});
  if (root) removeRunFolder(root);
});

// Bytes 18 and 19 of an SQLite file's header are 2 when the file is in write-ahead-log mode.
function journalIsWal(file) {
  const header = Buffer.alloc(20);
  const fd = openSync(file, "r");
  readSync(fd, header, 0, 20, 0);
  closeSync(fd);
  return header[18] === 2 && header[19] === 2;
}

test("a statement before any load is refused with the not-loaded text", async () => {
  assert.deepEqual(await app.invoke("plugin:sql|execute", { db, query: "SELECT 1", values: [] }), {
    ok: false,
    error: "database sqlite:quelna_production.db not loaded",
  });
  assert.equal(existsSync(app.paths.database), false);
});

test("the first load creates the database in the data folder and answers its text", async () => {
  assert.deepEqual(await app.invoke("plugin:sql|load", { db }), { ok: true, value: db });
  assert.equal(existsSync(app.paths.database), true);
  assert.equal(journalIsWal(app.paths.database), true);
  const migrations = await app.invoke("plugin:sql|select", {
    db,
    query: "SELECT version, description, success, length(checksum) AS size FROM _schema_migrations",
    values: [],
  });
  assert.deepEqual(migrations, {
    ok: true,
    value: [{ version: 1, description: "initialize_quelna_schema", success: 1, size: 48 }],
  });
});

test("an insert answers the changed rows and the new id, and a select reads the row back", async () => {
  const insert = await app.invoke("plugin:sql|execute", {
    db,
    query: "INSERT INTO courses (title, category, duration, fees) VALUES ($1, $2, $3, $4)",
    values: ["Tally with GST", "Accounts", "3 Months", 1500],
  });
  assert.deepEqual(insert, { ok: true, value: [1, 1] });

  const rows = await app.invoke("plugin:sql|select", {
    db,
    query: "SELECT id, title, fees, typeof(fees) AS stored, $1 AS flag, x'00ff' AS raw FROM courses WHERE title = $2",
    values: [true, "Tally with GST"],
  });
  assert.deepEqual(rows, {
    ok: true,
    value: [{ id: 1, title: "Tally with GST", fees: 1500, stored: "real", flag: "true", raw: [0, 255] }],
  });
});

test("database errors reach the page with SQLite's extended code and message", async () => {
  const duplicate = await app.invoke("plugin:sql|execute", {
    db,
    query: "INSERT INTO courses (title, category, duration, fees) VALUES ($1, 'Accounts', '1 Month', 900)",
    values: ["Tally with GST"],
  });
  assert.deepEqual(duplicate, {
    ok: false,
    error: "error returned from database: (code: 2067) UNIQUE constraint failed: courses.title",
  });

  const orphan = await app.invoke("plugin:sql|execute", {
    db,
    query: "INSERT INTO fees (student_id, amount, payment_mode, payment_date) VALUES ($1, $2, 'Cash', $3)",
    values: [42, 500, new Date(0).toISOString()],
  });
  assert.deepEqual(orphan, { ok: false, error: "error returned from database: (code: 787) FOREIGN KEY constraint failed" });

  const named = await app.invoke("plugin:sql|select", { db, query: "SELECT :who", values: ["x"] });
  assert.deepEqual(named, {
    ok: false,
    error: "encountered unexpected or invalid data: unsupported SQL parameter format: :who",
  });
});

test("a failed transaction text leaves nothing behind and the next statement works", async () => {
  const failed = await app.invoke("plugin:sql|execute", {
    db,
    query:
      "BEGIN; INSERT INTO expenses (amount, category, date) VALUES (10, 'Tea', '2025-01-01'); " +
      "INSERT INTO expenses (amount, category, date) VALUES (20, NULL, '2025-01-01'); COMMIT;",
    values: [],
  });
  assert.deepEqual(failed, {
    ok: false,
    error: "error returned from database: (code: 1299) NOT NULL constraint failed: expenses.category",
  });
  const count = await app.invoke("plugin:sql|select", { db, query: "SELECT count(*) AS n FROM expenses", values: [] });
  assert.deepEqual(count, { ok: true, value: [{ n: 0 }] });
});

test("a selected row's members reach the page in column order", async () => {
  // The keys are read in the page itself, before anything else serialises the row again.
  const seen = await app.driver.executeAsyncScript(
    `const [db, done] = arguments;
     window.hostBridge
       .invoke("plugin:sql|select", {
         db,
         query: "SELECT 2 AS zeta, 1 AS alpha, 'x' AS mid, 3 AS alpha, char(8232) || char(0) AS text",
         values: [],
       })
       .then((rows) => done({ keys: Object.keys(rows[0]), row: rows[0] }), (error) => done({ error }));`,
    db,
  );
  assert.deepEqual(seen, {
    keys: ["zeta", "alpha", "mid", "text"],
    row: { zeta: 2, alpha: 3, mid: "x", text: "\u2028\u0000" },
  });
});

test("a body nested past the bound is refused, and the host goes on answering", async () => {
  assert.deepEqual(await app.invoke("plugin:sql|load", { db }), { ok: true, value: db });
  // Built and sent in the page, so that the driver's own JSON never holds the deep value.
  const answers = await app.driver.executeAsyncScript(
    `const [db, done] = arguments;
     const nested = (levels) => {
       let value = "leaf";
       for (let i = 0; i < levels; i += 1) value = [value];
       return value;
     };
     const call = (values) =>
       window.hostBridge
         .invoke("plugin:sql|select", { db, query: "SELECT length($1) AS n", values })
         .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
     (async () => {
       // The body is an object around the values array: 126 levels inside it make 128.
       const within = await call([nested(126)]);
       const past = await call([nested(127)]);
       // Far deeper, as deep as the page's own JSON writer goes (the host's tests go deeper).
       const far = await call([nested(3000)]);
       const after = await call(["still here"]);
       done({ within, past, far, after });
     })();`,
    db,
  );
  const refused = { ok: false, error: "the call's body nests arrays and objects more than 128 levels deep" };
  assert.deepEqual(answers, {
    within: { ok: true, value: [{ n: 126 * 2 + 6 }] },
    past: refused,
    far: refused,
    after: { ok: true, value: [{ n: 10 }] },
  });
});

test("an object bound as a value is stored with its members in the page's order", async () => {
  const rows = await app.invoke("plugin:sql|select", {
    db,
    query: "SELECT $1 AS stored",
    values: [{ zeta: 1, alpha: { y: 2, x: 3 } }],
  });
  assert.deepEqual(rows, { ok: true, value: [{ stored: '{"zeta":1,"alpha":{"y":2,"x":3}}' }] });
});

test("closing the window closes every pool before the program ends", async () => {
  const status = await app.quit();
  assert.equal(status, 0);
  assert.equal(existsSync(`${app.paths.database}-wal`), false, "the last connection folds the log back at close");
  app = undefined;
});
