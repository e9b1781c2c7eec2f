import { DatabaseHandle } from "../host";

// The one database of the system. Every view loads it afresh before each action; the host
// answers the same text, which then names the connection pool for every statement.
export const DATABASE_URL = "sqlite:quelna_production.db";

export function openDatabase(): Promise<DatabaseHandle> {
  return DatabaseHandle.load(DATABASE_URL);
}
