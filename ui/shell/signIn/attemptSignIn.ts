import type { DatabaseHandle } from "../../host";
import {
  firstRunAdmin,
  hashAccountPassword,
  isHashedPassword,
  verifyAccountPassword,
} from "../../shared/accounts";
import type { SessionUser } from "../../shared/accounts";
import { openDatabase } from "../../shared/database";
import { hasInitialAdminPassword, initialAdminPasswordHash } from "../../shared/pageSettings";
import { accountCount, addAccount, replaceStoredPassword, selectAccountsNamed } from "./signInData";

export type SignInOutcome =
  | { kind: "signed-in"; user: SessionUser }
  | { kind: "invalid" }
  // The account table is empty and this build carries no first-run password.
  | { kind: "no-initial-password" };

// One sign-in attempt against erp_users. Database failures are thrown to the caller.
export async function attemptSignIn(typedUsername: string, typedPassword: string): Promise<SignInOutcome> {
  const password = typedPassword.trim();
  const db = await openDatabase();
  const rows = await selectAccountsNamed(db, typedUsername.trim().toLowerCase());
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
  if ((await accountCount(db)) !== 0) return { kind: "invalid" };
  // Only a complete stored form counts: anything else would be compared as plain text.
  if (!hasInitialAdminPassword || !isHashedPassword(initialAdminPasswordHash)) return { kind: "no-initial-password" };
  if (typedUsername.toLowerCase() !== firstRunAdmin.username) return { kind: "invalid" };
  if (!(await verifyAccountPassword(typedPassword, initialAdminPasswordHash))) return { kind: "invalid" };
  // The build's hash is already the stored form: the row never holds the password itself.
  await addAccount(db, { ...firstRunAdmin, password: initialAdminPasswordHash });
  return { kind: "signed-in", user: { ...firstRunAdmin } };
}

// A row that still holds its password in the clear gets the hashed form once it has proved
// right. The update only applies while the row still holds that same text, so a password the
// user-accounts page changed meanwhile is not overwritten. Sign-in does not wait for it.
async function storeLegacyPasswordHashed(db: DatabaseHandle, id: number, plainText: string): Promise<void> {
  try {
    const stored = await hashAccountPassword(plainText);
    await replaceStoredPassword(db, id, stored, plainText);
  } catch (error) {
    console.error("Could not store the password in its hashed form:", error);
  }
}
