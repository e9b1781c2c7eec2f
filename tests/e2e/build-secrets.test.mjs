// The first administrator's password in the test build: the built page carries only its salted
// hash, and neither the hash's password nor any part of it stands in the build's own files.

import { test } from "node:test";
import assert from "node:assert/strict";
import { pbkdf2Sync, timingSafeEqual } from "node:crypto";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { buildDir } from "./harness.mjs";

const PASSWORD = "test-admin-pass";
const pageScripts = () =>
  readdirSync(join(buildDir, "page", "assets"))
    .filter((name) => name.endsWith(".js"))
    .map((name) => readFileSync(join(buildDir, "page", "assets", name), "utf8"));

test("the built page holds a salted PBKDF2 hash of the first-run password, which verifies it", () => {
  const scripts = pageScripts().join("\n");
  const stored = [...scripts.matchAll(/pbkdf2-sha256\$(\d+)\$([A-Za-z0-9+/=]+)\$([A-Za-z0-9+/=]+)/g)];
  assert.ok(stored.length >= 1, "no stored form in the page");
  const [, rounds, salt, digest] = stored[0];
  assert.equal(Number(rounds), 600000);
  assert.ok(Buffer.from(salt, "base64").length >= 16);
  const derived = pbkdf2Sync(PASSWORD, Buffer.from(salt, "base64"), Number(rounds), 32, "sha256");
  assert.ok(timingSafeEqual(derived, Buffer.from(digest, "base64")), "the hash is not of the test password");
});

test("the password itself is in no build file that is kept or readable by others", () => {
  const files = [
    join(buildDir, "CMakeCache.txt"),
    join(buildDir, "build.ninja"),
    join(buildDir, "generated", "embedded_sources.cpp"),
    join(buildDir, "page", "index.html"),
  ];
  for (const file of files) assert.ok(!readFileSync(file, "utf8").includes(PASSWORD), file);
  for (const script of pageScripts()) assert.ok(!script.includes(PASSWORD));
  // The one file that holds it can be read by its owner alone.
  const cache = readFileSync(join(buildDir, "CMakeCache.txt"), "utf8");
  const secretFile = /^QVX_INITIAL_ADMIN_PASSWORD_FILE:FILEPATH=(.+)$/m.exec(cache)?.[1];
  assert.ok(secretFile, "the build names no password file");
  assert.equal(statSync(secretFile).mode & 0o077, 0, `${secretFile} is readable by other users`);
  assert.equal(readFileSync(secretFile, "utf8"), PASSWORD);
});
