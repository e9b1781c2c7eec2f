// The sign-in accounts' roles and the stored password form that sign-in and the user-accounts
// page both write; the table itself is in shared/tables/erpUsers.ts.

import type { DatabaseHandle } from "../host";

export const accountRoles = ["Admin", "Teacher", "Receptionist", "Accountant"] as const;
export type AccountRole = (typeof accountRoles)[number];

// The signed-in account as the shell keeps it. It never carries the password.
export type SessionUser = { username: string; staff_name: string; role: string };

// The account created on an empty table; its password is the build's initial password.
export const firstRunAdmin = { username: "admin", staff_name: "System Director", role: "Admin" } as const;

// Stored form: "pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>". Base64 never holds
// "$", so the four fields split cleanly, and everything needed to verify is in the text itself.
const MARKER = "pbkdf2-sha256";
// 600,000 rounds of PBKDF2-HMAC-SHA256 take about 0.13 s in the web view on the build machine,
// so a sign-in still answers well within half a second on a slower one.
export const ACCOUNT_PASSWORD_ITERATIONS = 600_000;
// A stored count above this is refused, not run: a tampered row must not freeze the page.
export const MAX_STORED_ITERATIONS = 10_000_000;
const SALT_BYTES = 16;
const DIGEST_BITS = 256;

const utf8 = new TextEncoder();
const base64Field = /^[A-Za-z0-9+/]+={0,2}$/;

function toBase64(bytes: Uint8Array): string {
  let text = "";
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text);
}

function fromBase64(text: string): Uint8Array | null {
  if (!base64Field.test(text) || text.length % 4 !== 0) return null;
  try {
    return Uint8Array.from(atob(text), (char) => char.charCodeAt(0));
  } catch {
    return null;
  }
}

async function derive(password: string, salt: Uint8Array, iterations: number): Promise<Uint8Array> {
  const key = await crypto.subtle.importKey("raw", utf8.encode(password), "PBKDF2", false, ["deriveBits"]);
  const bits = await crypto.subtle.deriveBits(
    { name: "PBKDF2", hash: "SHA-256", salt: salt as BufferSource, iterations },
    key,
    DIGEST_BITS,
  );
  return new Uint8Array(bits);
}

// The stored form of a password, hashed exactly as given (callers trim first). A fresh salt
// every time, so one password stored twice never gives the same text.
export async function hashAccountPassword(password: string, iterations: number = ACCOUNT_PASSWORD_ITERATIONS): Promise<string> {
  const salt = crypto.getRandomValues(new Uint8Array(SALT_BYTES));
  const digest = await derive(password, salt, iterations);
  return [MARKER, String(iterations), toBase64(salt), toBase64(digest)].join("$");
}

type StoredHash = { iterations: number; salt: Uint8Array; digest: Uint8Array };

// The hashed form, or null when the stored text does not have it completely (older plain text).
export function parseStoredPassword(stored: string): StoredHash | null {
  const fields = stored.split("$");
  if (fields.length !== 4 || fields[0] !== MARKER || !/^[1-9][0-9]{0,15}$/.test(fields[1])) return null;
  const salt = fromBase64(fields[2]);
  const digest = fromBase64(fields[3]);
  if (!salt || salt.length < SALT_BYTES || !digest || digest.length !== DIGEST_BITS / 8) return null;
  return { iterations: Number(fields[1]), salt, digest };
}

export function isHashedPassword(stored: string): boolean {
  return parseStoredPassword(stored) !== null;
}

// Compares every byte whatever the first difference, so the time taken tells nothing.
function sameBytes(left: Uint8Array, right: Uint8Array): boolean {
  if (left.length !== right.length) return false;
  let difference = 0;
  for (let index = 0; index < left.length; index++) difference |= left[index] ^ right[index];
  return difference === 0;
}

// True when the typed password matches the stored value: by recomputing the digest for the
// hashed form, by exact text (letter case counts) for an older plain-text value.
export async function verifyAccountPassword(typed: string, stored: string): Promise<boolean> {
  const hashed = parseStoredPassword(stored);
  if (!hashed) return sameBytes(utf8.encode(typed), utf8.encode(stored));
  if (hashed.iterations > MAX_STORED_ITERATIONS) return false;
  return sameBytes(await derive(typed, hashed.salt, hashed.iterations), hashed.digest);
}

// ---- the user-accounts page's statements -------------------------------------------------

// An account as the user-accounts page holds it: the password column is never selected.
export type AccountListRow = { id: number; username: string; staff_name: string; role: string };

export type AccountDraft = { username: string; password: string; staff_name: string; role: string };

const ADMIN_ROLE: AccountRole = "Admin";

const selectAccountListSql = "SELECT id, username, staff_name, role FROM erp_users ORDER BY username ASC";

// Only on a table that is still empty, so a sign-in creating the same account meanwhile is no
// failure: whichever runs first creates it.
const insertFirstRunAdminIfEmpty =
  "INSERT INTO erp_users (username, password, staff_name, role) SELECT $1, $2, $3, $4 WHERE NOT EXISTS (SELECT 1 FROM erp_users)";

// Saving a user name that exists replaces that account. The WHERE refuses, in the same
// statement, a save that would take the role "Admin" from the last account holding it.
const upsertAccount = `INSERT INTO erp_users (username, password, staff_name, role)
  SELECT $1, $2, $3, $4
  WHERE $4 = $5
     OR NOT EXISTS (SELECT 1 FROM erp_users WHERE username = $1 AND role = $5)
     OR EXISTS (SELECT 1 FROM erp_users WHERE role = $5 AND username <> $1)
  ON CONFLICT(username) DO UPDATE SET password = excluded.password, staff_name = excluded.staff_name, role = excluded.role`;

// The "admin" account is never deleted, nor the last account with the role "Admin".
const deleteAccount = `DELETE FROM erp_users
  WHERE id = $1 AND LOWER(username) <> $2
    AND (role <> $3 OR EXISTS (SELECT 1 FROM erp_users WHERE role = $3 AND id <> $1))`;

export async function selectAccountList(db: DatabaseHandle): Promise<AccountListRow[]> {
  const rows = await db.select<AccountListRow>(selectAccountListSql);
  return Array.isArray(rows) ? rows : [];
}

// Creates the first-run administrator on an empty table with the build's stored form of the
// initial password; answers false when the build carries none (nothing is written then).
export async function seedFirstRunAdmin(db: DatabaseHandle, initialPasswordHash: string): Promise<boolean> {
  if (!isHashedPassword(initialPasswordHash)) return false;
  await db.execute(insertFirstRunAdminIfEmpty, [firstRunAdmin.username, initialPasswordHash, firstRunAdmin.staff_name, firstRunAdmin.role]);
  return true;
}

// Answers false when the save was refused because it would leave no account with the role
// "Admin". The draft is expected trimmed and the user name lower-cased.
export async function upsertAccountRow(db: DatabaseHandle, draft: AccountDraft): Promise<boolean> {
  const stored = await hashAccountPassword(draft.password);
  const result = await db.execute(upsertAccount, [draft.username, stored, draft.staff_name, draft.role, ADMIN_ROLE]);
  return result.rowsAffected > 0;
}

// Answers false when nothing was deleted: the row is the "admin" account, the last account
// with the role "Admin", or gone already.
export async function deleteAccountRow(db: DatabaseHandle, id: number): Promise<boolean> {
  const result = await db.execute(deleteAccount, [id, firstRunAdmin.username, ADMIN_ROLE]);
  return result.rowsAffected > 0;
}
