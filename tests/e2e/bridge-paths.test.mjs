// The two paths a host call can take: the web-process extension (a user message, large bodies
// in sealed memory files) and fetch to the command endpoint, used where the extension is not
// loaded. The same calls give the same answers over both, and only the page's own top
// document can reach either.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { launchApp, webProcessOf } from "./harness.mjs";

const db = "sqlite:quelna_production.db";
const apps = {};

before(async () => {
  [apps.extension, apps.fetch] = await Promise.all([launchApp({ bridge: "extension" }), launchApp({ bridge: "fetch" })]);
});

after(async () => {
  await Promise.all(Object.values(apps).map((app) => app.quit()));
});

// Runs a list of calls in the page, built there so that byte arrays, maps and toJSON objects
// reach the bridge as a view's code would hand them over. Each answer is written down in a
// form the driver can carry back: bytes as numbers, a thrown error by its name.
const callsScript = `
  const [db, done] = arguments;
  const nested = (levels) => { let value = "leaf"; for (let i = 0; i < levels; i += 1) value = [value]; return value; };
  const fileHeaders = (name, extra = {}) => ({ headers: { path: encodeURIComponent(name), options: JSON.stringify({ baseDir: 15 }), ...extra } });
  const calls = [
    ["plugin:sql|load", { db }],
    ["plugin:sql|execute", { db, query: "CREATE TABLE probe (id INTEGER PRIMARY KEY, v)", values: [] }],
    ["plugin:sql|execute", { db, query: "INSERT INTO probe (v) VALUES ($1), ($2), ($3), ($4)",
      values: [new Map([["a", 1]]), new Uint8Array([1, 2, 3]), { toJSON: () => "from toJSON" }, nested(40)] }],
    ["plugin:sql|select", { db, query: "SELECT id, v, typeof(v) AS type FROM probe ORDER BY id", values: [] }],
    ["plugin:sql|select", { db, query: "SELECT $1 AS a, ?2 AS b, $3 AS c, $4 AS d", values: ["नमस्ते \\u2028 \\"q\\" 🎉", 12.5, null, -0] }],
    ["plugin:sql|select", { db, query: "SELECT length($1) AS n", values: ["x".repeat(100000)] }],
    ["plugin:sql|select", { db, query: "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) SELECT x, 'row ' || x AS t FROM c", values: [] }],
    ["plugin:sql|select", { db, query: "SELECT nothing FROM nowhere", values: [] }],
    ["plugin:sql|select", { db: "sqlite:../elsewhere.db", query: "SELECT 1", values: [] }],
    ["plugin:dialog|confirm", {}],
    ["plugin:nothing|here", {}],
    ["plugin:http|fetch", {}],
    ["plugin:app|version", undefined],
    ["plugin:fs|write_file", new Int16Array([1, -1, 300]), fileHeaders("small å b.bin")],
    ["plugin:fs|read_file", { path: "small å b.bin", options: { baseDir: 15 } }],
    ["plugin:fs|write_file", new DataView(new ArrayBuffer(40000), 8, 39990), fileHeaders("large.bin")],
    ["plugin:fs|read_file", { path: "large.bin", options: { baseDir: 15 } }],
    // Headers the transport itself sets are the transport's, whatever the page says.
    ["plugin:fs|write_file", new Uint8Array([9, 8, 7]), fileHeaders("forged.bin", { Origin: "https://evil.example", "Qvx-Invoke-Key": "0".repeat(64), "Content-Type": "text/plain" })],
    ["plugin:fs|read_file", { path: "forged.bin", options: { baseDir: 15 } }],
    ["plugin:fs|write_file", new Uint8Array([1]), {}],
    ["plugin:fs|read_file", { path: "/etc/passwd" }],
    ["plugin:sql|select", { db, query: "SELECT 1", values: [] }, { headers: { "bad name": "x" } }],
  ];
  const written = (value) =>
    value instanceof ArrayBuffer ? { bytes: Array.from(new Uint8Array(value)) } : value;
  (async () => {
    const answers = [];
    for (const [command, args, options] of calls) {
      try {
        answers.push(await window.hostBridge.invoke(command, args, options).then(
          (value) => ({ ok: true, value: written(value) }),
          (error) => ({ ok: false, error: typeof error === "string" ? error : { name: error.name } })));
      } catch (error) {
        answers.push({ threw: error.name });
      }
    }
    done(answers);
  })();`;

test("the same calls give the same answers over the extension and over fetch", async () => {
  const [overExtension, overFetch] = await Promise.all(
    [apps.extension, apps.fetch].map((app) => app.driver.executeAsyncScript(callsScript, db)),
  );
  assert.deepEqual(overExtension, overFetch);
  // And they are the answers the host gives, not the same failure twice.
  assert.equal(overExtension.length, 22);
  assert.deepEqual(overExtension[3].value.map((row) => row.v), ['{"a":1}', "[1,2,3]", "from toJSON", JSON.stringify(nestedArray(40))]);
  assert.deepEqual(overExtension[4].value, [{ a: "नमस्ते \u2028 \"q\" 🎉", b: 12.5, c: null, d: 0 }]);
  assert.deepEqual(overExtension[5].value, [{ n: 100000 }]);
  assert.equal(overExtension[6].value.length, 5000);
  assert.deepEqual(overExtension[9], { ok: false, error: "Command plugin:dialog|confirm not allowed by ACL" });
  assert.deepEqual(overExtension[14].value.bytes, [1, 0, 255, 255, 44, 1]);
  assert.equal(overExtension[16].value.bytes.length, 39990);
  assert.deepEqual(overExtension[17], { ok: true, value: null });
  assert.deepEqual(overExtension[18].value.bytes, [9, 8, 7]);
  assert.match(overExtension[20].error, /^forbidden path: /);
  // A header Headers refuses rejects the call, as every failure to send one does.
  assert.deepEqual(overExtension[21], { ok: false, error: { name: "TypeError" } });
});

test("invoke rejects what it cannot send rather than throwing, and reads half of a surrogate pair as U+FFFD, over both paths", async () => {
  for (const [path, app] of Object.entries(apps)) {
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const db = "sqlite:quelna_production.db";
      const cyclic = { db, query: "SELECT 1", values: [] };
      cyclic.values.push(cyclic);
      const select = { db, query: "SELECT 1", values: [] };
      const cases = [
        ["plugin:sql|select", { db, query: "SELECT $1 AS n", values: [10n] }],
        ["plugin:sql|select", cyclic],
        ["plugin:sql|select\\ud800", select],
        ["plugin:sql|select", select, { headers: { "bad name": "x" } }],
        ["plugin:sql|select", { db, query: "SELECT $1", values: [{ toJSON() { throw new RangeError("not today"); } }] }],
        ["plugin:sql|select", select, { get headers() { throw new SyntaxError("no headers"); } }],
      ];
      (async () => {
        const outcomes = [];
        for (const [command, args, options] of cases) {
          let promise;
          try {
            promise = window.hostBridge.invoke(command, args, options);
          } catch (error) {
            outcomes.push({ threw: error.name });
            continue;
          }
          outcomes.push(await promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error.name })));
        }
        // A name pasted with a broken emoji reaches the database, its lone half as U+FFFD.
        await window.hostBridge.invoke("plugin:sql|load", { db });
        const broken = await window.hostBridge
          .invoke("plugin:sql|select", { db, query: "SELECT $1 AS name, length($1) AS n", values: ["Ravi \\ud83d"] })
          .then((rows) => rows, (error) => ({ error }));
        done({ outcomes, broken });
      })();`);
    assert.deepEqual(
      outcome.outcomes,
      ["TypeError", "TypeError", "URIError", "TypeError", "RangeError", "SyntaxError"].map((name) => ({ rejected: name })),
      path,
    );
    assert.deepEqual(outcome.broken, [{ name: "Ravi \uFFFD", n: 6 }], path);
  }
});

function nestedArray(levels) {
  let value = "leaf";
  for (let i = 0; i < levels; i += 1) value = [value];
  return value;
}

test("the extension is loaded into the sandboxed web process, and not when fetch is asked for", async () => {
  const maps = (app) => readFileSync(`/proc/${webProcessOf(app)}/maps`, "utf8");
  assert.match(maps(apps.extension), /web-extensions\/qvx-bridge-extension\.so/);
  assert.doesNotMatch(maps(apps.fetch), /qvx-bridge-extension/);
});

test("a page script that wraps fetch, Headers, JSON, Map and Object never sees the invoke key, and calls still work, over both paths", async () => {
  for (const [path, app] of Object.entries(apps)) {
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const seen = [];
      const show = JSON.stringify;
      const record = (what, value) => {
        try { seen.push(what + " " + (typeof value === "string" ? value : show(value))); } catch { seen.push(what); }
      };
      const replaced = [];
      const wrap = (owner, name, make) => {
        const original = owner[name];
        owner[name] = make(original);
        replaced.push(() => { owner[name] = original; });
      };
      wrap(window, "fetch", (original) => function (input, init) {
        record("fetch", String(input));
        if (init && init.headers) for (const [name, value] of new Headers(init.headers)) record("header", name + "=" + value);
        return original.apply(this, arguments);
      });
      wrap(Headers.prototype, "set", (original) => function (name, value) { record("set", name + "=" + value); return original.call(this, name, value); });
      wrap(Headers.prototype, "forEach", (original) => function (callback) { record("forEach"); return original.call(this, callback); });
      wrap(JSON, "stringify", (original) => function (value) { record("stringify", value); return original.apply(this, arguments); });
      wrap(Map.prototype, "get", (original) => function (key) { record("map get", key); return original.call(this, key); });
      wrap(Object, "keys", (original) => function (value) { record("keys", value); return original(value); });
      wrap(Array, "isArray", (original) => function (value) { record("isArray", value); return original(value); });
      for (const name of ["headers", "signal", "referrer", "credentials", "mode"]) {
        Object.defineProperty(Object.prototype, name, {
          configurable: true,
          get() { record("getter " + name, this instanceof Headers ? Array.from(this) : this); return undefined; },
        });
      }
      const restore = () => {
        for (const undo of replaced) undo();
        for (const name of ["headers", "signal", "referrer", "credentials", "mode"]) delete Object.prototype[name];
      };
      const db = "sqlite:quelna_production.db";
      (async () => {
        try {
          const loaded = await window.hostBridge.invoke("plugin:sql|load", { db });
          const rows = await window.hostBridge.invoke("plugin:sql|select",
            { db, query: "SELECT $1 AS m", values: [new Map([["a", 1]])] }, { headers: { note: "x" } });
          restore();
          done({ ok: true, loaded, rows, seen });
        } catch (error) {
          restore();
          done({ ok: false, error: String(error), seen });
        }
      })();`);
    assert.deepEqual(
      { ok: outcome.ok, loaded: outcome.loaded, rows: outcome.rows },
      { ok: true, loaded: "sqlite:quelna_production.db", rows: [{ m: '{"a":1}' }] },
      path,
    );
    assert.ok(!outcome.seen.some((line) => /qvx-invoke-key|[0-9a-f]{64}/i.test(line)), `${path}: ${outcome.seen.join("\n")}`);
    assert.deepEqual(outcome.seen, [], `${path}: the bridge called a page script's replacement`);
  }
});

test("no frame but the page's own top document can reach the host function", async () => {
  const { driver } = apps.extension;
  assert.equal(await driver.executeScript("return typeof window.__qvxHostCall"), "undefined");
  await driver.executeScript(`
    for (const [id, place] of [["same-origin", "src"], ["srcdoc", "srcdoc"], ["other-origin", "src"]]) {
      const frame = document.createElement("iframe");
      frame.id = "probe-" + id;
      if (id === "same-origin") frame.src = "qvx://localhost/frame-probe";
      else if (id === "srcdoc") frame.srcdoc = "<p>probe</p>";
      // The window loads no document of another origin, so the other origin is an opaque one:
      // a sandboxed frame without allow-same-origin.
      else { frame.sandbox = "allow-scripts"; frame.srcdoc = "<p>probe</p>"; }
      document.body.appendChild(frame);
    }`);
  for (const id of ["same-origin", "srcdoc", "other-origin"]) {
    await driver.wait(
      async () => driver.executeScript(`const f = document.getElementById("probe-${id}"); try { return f.contentDocument === null || f.contentDocument.readyState === "complete"; } catch { return true; }`),
      10000,
    );
    await driver.switchTo().frame(await driver.findElement(By.id(`probe-${id}`)));
    const reach = await driver.executeScript(
      "return { origin: window.origin, hostCall: typeof window.__qvxHostCall, hostBridge: typeof window.hostBridge }",
    );
    await driver.switchTo().defaultContent();
    assert.deepEqual({ hostCall: reach.hostCall, hostBridge: reach.hostBridge }, { hostCall: "undefined", hostBridge: "undefined" }, id);
    assert.equal(reach.origin, id === "other-origin" ? "null" : "qvx://localhost", id);
  }
  await driver.executeScript("for (const f of document.querySelectorAll('iframe[id^=probe-]')) f.remove();");
});

test("a wrong key is dropped and a huge body to a refused command gets the refusal's text, over both paths", async () => {
  for (const [path, app] of Object.entries(apps)) {
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      (async () => {
        const wrongKey = await fetch("qvx-ipc://localhost/plugin%3Asql%7Cload", {
          method: "POST",
          headers: { "Qvx-Invoke-Key": "0".repeat(64), "Content-Type": "application/json" },
          body: JSON.stringify({ db: "sqlite:quelna_production.db" }),
        }).then(() => "answered", (error) => "dropped: " + error.name);
        const huge = await window.hostBridge.invoke("plugin:dialog|confirm", new Uint8Array(64 << 20).fill(1))
          .then(() => "answered", (error) => error);
        const after = await window.hostBridge.invoke("plugin:app|version").then(() => "answered", (error) => error);
        done({ wrongKey, huge, after });
      })();`);
    assert.deepEqual(
      outcome,
      { wrongKey: "dropped: TypeError", huge: "Command plugin:dialog|confirm not allowed by ACL", after: "Command version not found" },
      path,
    );
  }
});

test("a 64 MiB file arrives byte for byte over both paths", async () => {
  const bytes = Buffer.alloc(64 << 20);
  for (let i = 0; i < bytes.length; i += 4) bytes.writeUInt32LE((i * 2654435761) >>> 0, i);
  const digest = createHash("sha256").update(bytes).digest("hex");
  for (const [path, app] of Object.entries(apps)) {
    mkdirSync(app.paths.appData, { recursive: true });
    writeFileSync(join(app.paths.appData, "large-read.bin"), bytes);
    const seen = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      window.hostBridge.invoke("plugin:fs|read_file", { path: "large-read.bin", options: { baseDir: 14 } })
        .then((buffer) => crypto.subtle.digest("SHA-256", buffer).then((hash) => done({
          length: buffer.byteLength,
          digest: Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, "0")).join(""),
        })), (error) => done({ error: String(error) }));`);
    assert.deepEqual(seen, { length: bytes.length, digest }, path);
  }
});

test("large bodies sent one after another and side by side each arrive as their own, over both paths", async () => {
  // Each body differs from the others at every position; a shorter one follows a longer one, so a
  // body read past its end or from another call's memory shows in the file's length or bytes.
  const bodies = [
    { name: "first.bin", size: 24 << 20, seed: 1 },
    { name: "shorter.bin", size: 9 << 20, seed: 2 },
    { name: "same-size.bin", size: 24 << 20, seed: 3 },
    { name: "together-a.bin", size: 5 << 20, seed: 4, together: true },
    { name: "together-b.bin", size: 5 << 20, seed: 5, together: true },
    { name: "together-c.bin", size: 5 << 20, seed: 6, together: true },
  ];
  const pattern = ({ size, seed }) => {
    const bytes = Buffer.alloc(size);
    for (let i = 0; i < size; i += 1) bytes[i] = (i * (2 * seed + 1) + (i >> 8) + seed * 31) & 255;
    return bytes;
  };
  for (const [path, app] of Object.entries(apps)) {
    const outcome = await app.driver.executeAsyncScript(`
      const [bodies, done] = arguments;
      const pattern = ({ size, seed }) => {
        const bytes = new Uint8Array(size);
        for (let i = 0; i < size; i += 1) bytes[i] = (i * (2 * seed + 1) + (i >> 8) + seed * 31) & 255;
        return bytes;
      };
      const write = (body, bytes) => window.hostBridge.invoke("plugin:fs|write_file", bytes,
        { headers: { path: body.name, options: JSON.stringify({ baseDir: 15 }) } }).then(() => "written", String);
      (async () => {
        const outcomes = [];
        for (const body of bodies.filter((body) => !body.together)) outcomes.push(await write(body, pattern(body)));
        // Made first and sent in one go, so that each is handed over before the host has read the one before.
        const together = bodies.filter((body) => body.together).map((body) => [body, pattern(body)]);
        outcomes.push(...(await Promise.all(together.map(([body, bytes]) => write(body, bytes)))));
        done(outcomes);
      })();`, bodies);
    assert.deepEqual(outcome, bodies.map(() => "written"), path);
    for (const body of bodies) {
      const file = readFileSync(join(app.paths.appLocalData, body.name));
      assert.equal(file.length, body.size, `${path}: ${body.name}`);
      assert.ok(file.equals(pattern(body)), `${path}: ${body.name} holds other bytes`);
    }
  }
});

test("large answers read one after another and side by side each arrive as their own, over both paths", async () => {
  // Files of different bytes, a shorter after a longer, then three at once, read back as bytes;
  // then texts of different lengths and letters, as a select answers them.
  const files = [
    { name: "answer-first.bin", size: 24 << 20, seed: 7 },
    { name: "answer-shorter.bin", size: 9 << 20, seed: 8 },
    { name: "answer-same-size.bin", size: 24 << 20, seed: 9 },
    { name: "answer-together-a.bin", size: 5 << 20, seed: 10, together: true },
    { name: "answer-together-b.bin", size: 5 << 20, seed: 11, together: true },
    { name: "answer-together-c.bin", size: 5 << 20, seed: 12, together: true },
  ];
  const digest = ({ size, seed }) => {
    const bytes = Buffer.alloc(size);
    for (let i = 0; i < size; i += 1) bytes[i] = (i * (2 * seed + 1) + (i >> 8) + seed * 31) & 255;
    return createHash("sha256").update(bytes).digest("hex");
  };
  for (const [path, app] of Object.entries(apps)) {
    mkdirSync(app.paths.appData, { recursive: true });
    for (const file of files) {
      const bytes = Buffer.alloc(file.size);
      for (let i = 0; i < file.size; i += 1) bytes[i] = (i * (2 * file.seed + 1) + (i >> 8) + file.seed * 31) & 255;
      writeFileSync(join(app.paths.appData, file.name), bytes);
    }
    const seen = await app.driver.executeAsyncScript(`
      const [files, db, done] = arguments;
      const hex = (buffer) => crypto.subtle.digest("SHA-256", buffer)
        .then((hash) => Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, "0")).join(""));
      const read = (file) => window.hostBridge.invoke("plugin:fs|read_file", { path: file.name, options: { baseDir: 14 } })
        .then((buffer) => hex(buffer).then((digest) => ({ length: buffer.byteLength, digest })), (error) => ({ error: String(error) }));
      const text = (letter, length) => window.hostBridge.invoke("plugin:sql|select",
        { db, query: "SELECT replace(hex(zeroblob($1)), '00', $2) AS t", values: [length, letter] })
        .then((rows) => rows[0].t === letter.repeat(length), (error) => String(error));
      (async () => {
        const answers = [];
        for (const file of files.filter((file) => !file.together)) answers.push(await read(file));
        answers.push(...(await Promise.all(files.filter((file) => file.together).map(read))));
        await window.hostBridge.invoke("plugin:sql|load", { db });
        const texts = [await text("ञ", 3000000), await text("b", 1000000), await text("c", 3000000)];
        done({ answers, texts });
      })();`, files, db);
    assert.deepEqual(seen, { answers: files.map((file) => ({ length: file.size, digest: digest(file) })), texts: [true, true, true] }, path);
  }
});
