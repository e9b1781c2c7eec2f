import { describe, expect, test, vi } from "vitest";
import {
  ACCOUNT_PASSWORD_ITERATIONS,
  MAX_STORED_ITERATIONS,
  accountRoles,
  hashAccountPassword,
  isHashedPassword,
  parseStoredPassword,
  verifyAccountPassword,
} from "./accounts";

test("the roles are listed in their fixed order", () => {
  expect(accountRoles).toEqual(["Admin", "Teacher", "Receptionist", "Accountant"]);
});

describe("hashAccountPassword", () => {
  test("writes the self-describing form with the build's work factor", async () => {
    const stored = await hashAccountPassword("s3cret");
    expect(stored).toMatch(/^pbkdf2-sha256\$600000\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{43}=$/);
    expect(ACCOUNT_PASSWORD_ITERATIONS).toBeGreaterThanOrEqual(210_000);
    expect(parseStoredPassword(stored)?.iterations).toBe(ACCOUNT_PASSWORD_ITERATIONS);
    expect(stored).not.toContain("s3cret");
  });

  test("two hashes of one password differ and both verify", async () => {
    const [one, two] = await Promise.all([hashAccountPassword("same", 1000), hashAccountPassword("same", 1000)]);
    expect(one).not.toBe(two);
    expect(await verifyAccountPassword("same", one)).toBe(true);
    expect(await verifyAccountPassword("same", two)).toBe(true);
  });

  test("the password is hashed exactly as passed", async () => {
    const stored = await hashAccountPassword(" padded ", 1000);
    expect(await verifyAccountPassword(" padded ", stored)).toBe(true);
    expect(await verifyAccountPassword("padded", stored)).toBe(false);
  });
});

describe("verifyAccountPassword against a hashed value", () => {
  test.each([
    ["right password", "Tr0ub4dor&3", true],
    ["wrong password", "tr0ub4dor&3", false],
    ["empty password", "", false],
    ["password with a blank added", "Tr0ub4dor&3 ", false],
    ["non-ASCII near miss", "Tr0ub4dor&3é", false],
  ])("%s", async (_case, typed, result) => {
    const stored = await hashAccountPassword("Tr0ub4dor&3", 1000);
    expect(await verifyAccountPassword(typed, stored)).toBe(result);
  });

  test("the stored form from the default work factor verifies", async () => {
    const stored = await hashAccountPassword("pässwörd");
    expect(await verifyAccountPassword("pässwörd", stored)).toBe(true);
    expect(await verifyAccountPassword("passwort", stored)).toBe(false);
  });
});

describe("older plain-text values", () => {
  test.each([
    ["exact text", "teacher123", "teacher123", true],
    ["letter case counts", "Teacher123", "teacher123", false],
    ["no trimming of the stored text", "teacher123", "teacher123 ", false],
    ["a different text", "teacher", "teacher123", false],
  ])("%s", async (_case, typed, stored, result) => {
    expect(isHashedPassword(stored)).toBe(false);
    expect(await verifyAccountPassword(typed, stored)).toBe(result);
  });
});

describe("a malformed stored form is plain text", () => {
  const salt = "AAAAAAAAAAAAAAAAAAAAAA==";
  const digest = "A".repeat(43) + "=";
  test.each([
    ["missing digest", `pbkdf2-sha256$600000$${salt}`],
    ["extra field", `pbkdf2-sha256$600000$${salt}$${digest}$x`],
    ["other marker", `pbkdf2-sha512$600000$${salt}$${digest}`],
    ["zero iterations", `pbkdf2-sha256$0$${salt}$${digest}`],
    ["iterations not a number", `pbkdf2-sha256$abc$${salt}$${digest}`],
    ["salt not base64", `pbkdf2-sha256$600000$not*base64*salt!!!!!!$${digest}`],
    ["salt too short", `pbkdf2-sha256$600000$AAAA$${digest}`],
    ["digest too short", `pbkdf2-sha256$600000$${salt}$AAAA`],
    ["empty", ""],
  ])("%s", async (_case, stored) => {
    expect(isHashedPassword(stored)).toBe(false);
    expect(await verifyAccountPassword(stored, stored)).toBe(true);
    expect(await verifyAccountPassword("anything else", stored)).toBe(false);
  });
});

test("a stored iteration count beyond the bound is refused without being run", async () => {
  const stored = await hashAccountPassword("pw", 1000);
  const tampered = stored.replace("$1000$", `$${MAX_STORED_ITERATIONS + 1}$`);
  expect(isHashedPassword(tampered)).toBe(true);
  const derive = vi.spyOn(crypto.subtle, "deriveBits");
  try {
    expect(await verifyAccountPassword("pw", tampered)).toBe(false);
    expect(await verifyAccountPassword(tampered, tampered)).toBe(false);
    expect(derive).not.toHaveBeenCalled();
  } finally {
    derive.mockRestore();
  }
});
