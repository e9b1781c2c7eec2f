import type { DatabaseHandle } from "../../host";
import type { ErpUserRow } from "../../shared/tables/erpUsers";
import { ensureErpUsersTable } from "../../shared/tables/erpUsers";

// Sign-in's statements over the account table.

const selectAccountsByName =
  "SELECT id, username, staff_name, role, password FROM erp_users WHERE LOWER(username) = $1 ORDER BY id ASC";

const countAccounts = "SELECT COUNT(*) as total FROM erp_users";

const insertAccount = "INSERT INTO erp_users (username, password, staff_name, role) VALUES ($1, $2, $3, $4)";

// Applies only while the row still holds the same text, so a password changed meanwhile stays.
const replacePlainPassword = "UPDATE erp_users SET password = $1 WHERE id = $2 AND password = $3";

export type AccountCandidate = Omit<ErpUserRow, "password"> & { password: unknown };

// Every account of that lower-cased name, oldest first; the table is made when missing.
export async function selectAccountsNamed(db: DatabaseHandle, lowerCaseName: string): Promise<AccountCandidate[]> {
  await ensureErpUsersTable(db);
  return db.select<AccountCandidate>(selectAccountsByName, [lowerCaseName]);
}

export async function accountCount(db: DatabaseHandle): Promise<number> {
  const [row] = await db.select<{ total: number }>(countAccounts);
  return Number(row?.total ?? 0);
}

export async function addAccount(db: DatabaseHandle, account: Omit<ErpUserRow, "id">): Promise<void> {
  await db.execute(insertAccount, [account.username, account.password, account.staff_name, account.role]);
}

export async function replaceStoredPassword(db: DatabaseHandle, id: number, stored: string, previous: string): Promise<void> {
  await db.execute(replacePlainPassword, [stored, id, previous]);
}
