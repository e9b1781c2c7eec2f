import { invoke } from "./invoke";

export type ExecuteResult = { rowsAffected: number; lastInsertId: number };
export type Row = Record<string, unknown>;

// The page's handle on one database of the SQL service, named by its connection text
// ("sqlite:quelna_production.db"). Views load it before each action and never close it.
export class DatabaseHandle {
  readonly path: string;

  private constructor(path: string) {
    this.path = path;
  }

  // Opens (and on first use creates and migrates) the database; the handle keeps the text
  // the host answered, which names the pool for every later statement.
  static async load(url: string): Promise<DatabaseHandle> {
    const path = await invoke<string>("plugin:sql|load", { db: url });
    return new DatabaseHandle(path);
  }

  // A handle for a database some earlier call loaded; asks the host nothing.
  static get(url: string): DatabaseHandle {
    return new DatabaseHandle(url);
  }

  async execute(query: string, values?: unknown[] | null): Promise<ExecuteResult> {
    const [rowsAffected, lastInsertId] = await invoke<[number, number]>("plugin:sql|execute", {
      db: this.path,
      query,
      values: values ?? [],
    });
    return { rowsAffected, lastInsertId };
  }

  async select<T = Row>(query: string, values?: unknown[] | null): Promise<T[]> {
    return invoke<T[]>("plugin:sql|select", { db: this.path, query, values: values ?? [] });
  }

  // Closes the pool named by `db`, not necessarily this handle's; without a name every pool.
  async close(db?: string): Promise<boolean> {
    return invoke<boolean>("plugin:sql|close", { db });
  }
}

// Asks the SQL service whether `bytes`, the whole content of a file, are a sound database of this
// program that may replace its own. Resolves when they are; rejects with the host's refusal, whose
// first line is a short reason and whose further lines say what was found. Nothing is replaced.
export async function checkDatabaseBackup(bytes: Uint8Array): Promise<void> {
  await invoke<boolean>("plugin:sql|check_backup", bytes);
}
