import { DatabaseHandle } from "../host";

// The one database of the system. Every view loads it afresh before each action; the host
// answers the same text, which then names the connection pool for every statement.
export const DATABASE_URL = "sqlite:quelna_production.db";

export function openDatabase(): Promise<DatabaseHandle> {
  return DatabaseHandle.load(DATABASE_URL);
}

// Loads the database and runs the work on it: the form of every action of a view.
export async function withDatabase<T>(work: (db: DatabaseHandle) => Promise<T>): Promise<T> {
  const db = await openDatabase();
  return work(db);
}
