import type { DatabaseHandle } from "../../host";

// The sign-in accounts, shared by sign-in and the user-accounts page. The password column holds
// the stored form of shared/accounts.ts (or, in older rows, the plain text).
export type ErpUserRow = {
  id: number;
  // Lower case, unique.
  username: string;
  password: string;
  staff_name: string;
  role: string;
};

const createErpUsersTable =
  "CREATE TABLE IF NOT EXISTS erp_users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL, password TEXT NOT NULL, staff_name TEXT NOT NULL, role TEXT NOT NULL)";

// Issued by sign-in at every attempt and by the user-accounts page at every load.
export async function ensureErpUsersTable(db: DatabaseHandle): Promise<void> {
  await db.execute(createErpUsersTable);
}
