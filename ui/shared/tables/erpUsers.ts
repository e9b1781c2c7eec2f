import type { DatabaseHandle } from "../../host";
import { pageTableStatement } from "./pageTables";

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
  pageTableStatement("erp_users");

// Issued by sign-in at every attempt and by the user-accounts page at every load.
export async function ensureErpUsersTable(db: DatabaseHandle): Promise<void> {
  await db.execute(createErpUsersTable);
}
