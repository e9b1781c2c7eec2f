import type { DatabaseHandle } from "../../host";
import {
  CREATE_ERP_USERS_SQL,
  INSERT_ACCOUNT_SQL,
  firstRunAdmin,
  hashAccountPassword,
  isHashedPassword,
  verifyAccountPassword,
} from "../../shared/accounts";
import type { SessionUser } from "../../shared/accounts";
import { openDatabase } from "../../shared/database";
import { hasInitialAdminPassword, initialAdminPasswordHash } from "../pageSettings";

export type SignInOutcome =
  | { kind: "signed-in"; user: SessionUser }
  | { kind: "invalid" }
  // The account table is empty and this build carries no first-run password.
  | { kind: "no-initial-password" };

type AccountRow = { id: number; username: string; staff_name: string; role: string; password: unknown };

// One sign-in attempt against erp_users. Database failures are thrown to the caller.
export async function attemptSignIn(typedUsername: string, typedPassword: string): Promise<SignInOutcome> {
  const password = typedPassword.trim();
  const db = await openDatabase();
  await db.execute(CREATE_ERP_USERS_SQL);
  const rows = await db.select<AccountRow>(
    "SELECT id, username, staff_name, role, password FROM erp_users WHERE LOWER(username) = $1 ORDER BY id ASC",
    [typedUsername.trim().toLowerCase()],
  );
  for (const row of rows) {
    const stored = String(row.password ?? "");
    if (!(await verifyAccountPassword(password, stored))) continue;
    if (!isHashedPassword(stored)) void storeLegacyPasswordHashed(db, row.id, stored);
    return { kind: "signed-in", user: { username: row.username, staff_name: row.staff_name, role: row.role } };
  }
  return firstRunSignIn(db, typedUsername, typedPassword);
}

// On an empty account table the built-in administrator may sign in once and is created. The
// typed texts are compared untrimmed, so " admin" or a password with a trailing blank fails.
async function firstRunSignIn(db: DatabaseHandle, typedUsername: string, typedPassword: string): Promise<SignInOutcome> {
  const [{ total }] = await db.select<{ total: number }>("SELECT COUNT(*) as total FROM erp_users");
  if (Number(total) !== 0) return { kind: "invalid" };
  // Only a complete stored form counts: anything else would be compared as plain text.
  if (!hasInitialAdminPassword || !isHashedPassword(initialAdminPasswordHash)) return { kind: "no-initial-password" };
  if (typedUsername.toLowerCase() !== firstRunAdmin.username) return { kind: "invalid" };
  if (!(await verifyAccountPassword(typedPassword, initialAdminPasswordHash))) return { kind: "invalid" };
  // The build's hash is already the stored form: the row never holds the password itself.
  await db.execute(INSERT_ACCOUNT_SQL, [
    firstRunAdmin.username,
    initialAdminPasswordHash,
    firstRunAdmin.staff_name,
    firstRunAdmin.role,
  ]);
  return { kind: "signed-in", user: { ...firstRunAdmin } };
}

// A row that still holds its password in the clear gets the hashed form once it has proved
// right. The update only applies while the row still holds that same text, so a password the
// user-accounts page changed meanwhile is not overwritten. Sign-in does not wait for it.
async function storeLegacyPasswordHashed(db: DatabaseHandle, id: number, plainText: string): Promise<void> {
  try {
    const stored = await hashAccountPassword(plainText);
    await db.execute("UPDATE erp_users SET password = $1 WHERE id = $2 AND password = $3", [stored, id, plainText]);
  } catch (error) {
    console.error("Could not store the password in its hashed form:", error);
  }
}
