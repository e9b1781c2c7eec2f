import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { DatabaseHandle, Row } from "../host";

// A real SQLite file in a temporary folder, driven through the sqlite3 command-line shell, for
// the unit tests of the page's statements: the same engine the host runs them on, with
// positional values bound as values (never pasted into the statement).

function sqlLiteral(value: unknown): string {
  if (value === null || value === undefined) return "NULL";
  if (typeof value === "number") {
    if (!Number.isFinite(value)) throw new Error(`not a finite number: ${value}`);
    return String(value);
  }
  if (typeof value === "string") return `'${value.replaceAll("'", "''")}'`;
  throw new Error(`a statement value must be text, a number or null, not ${typeof value}`);
}

// The shell binds $1, $2, … from its parameter table, whose value column keeps each value's type.
function bindings(values: readonly unknown[]): string {
  if (values.length === 0) return "";
  const rows = values.map((value, index) => `('$${index + 1}', ${sqlLiteral(value)})`);
  return `.parameter init\nINSERT INTO temp.sqlite_parameters (key, value) VALUES ${rows.join(", ")};\n`;
}

export type SqliteFile = {
  readonly path: string;
  run(script: string): void;
  select<T = Row>(statement: string, values?: readonly unknown[]): T[];
  // The file as the page's statement modules take it: select and execute only.
  handle(): DatabaseHandle;
  remove(): void;
};

export function createSqliteFile(): SqliteFile {
  const folder = mkdtempSync(join(tmpdir(), "qvx-unit-sqlite-"));
  const path = join(folder, "test.db");
  // ".explain off": the shell would otherwise draw a query plan as a tree instead of rows.
  const shell = (input: string) =>
    execFileSync("sqlite3", ["-json", "-bail", path], { input: `.explain off\n${input}`, encoding: "utf8" });
  const select = <T = Row>(statement: string, values: readonly unknown[] = []): T[] => {
    const output = shell(`${bindings(values)}${statement};\n`).trim();
    return output === "" ? [] : (JSON.parse(output) as T[]);
  };
  return {
    path,
    run: (script) => void shell(script),
    select,
    handle: () =>
      ({
        path,
        select: async (statement: string, values?: unknown[] | null) => select(statement, values ?? []),
        execute: async (statement: string, values?: unknown[] | null) => {
          const [result] = select<{ changes: number; id: number }>(
            `${statement};\nSELECT changes() AS changes, last_insert_rowid() AS id`,
            values ?? [],
          );
          return { rowsAffected: result.changes, lastInsertId: result.id };
        },
      }) as unknown as DatabaseHandle,
    remove: () => rmSync(folder, { recursive: true, force: true }),
  };
}

// The host's first migration, read from its source, so the tests' tables and indexes are the
// very ones a new database file gets.
export function initialSchemaScript(): string {
  const source = readFileSync(new URL("../../src/app/schema_migrations.cpp", import.meta.url), "utf8");
  const match = /kInitialSchema = R"sql\(([\s\S]*?)\)sql"/.exec(source);
  if (!match) throw new Error("the initial schema is not found in the migration's source");
  return match[1];
}

// A handle that runs nothing: it records the plan SQLite would follow for each select, one line
// per statement, and answers no rows.
export function planRecorder(file: SqliteFile): { handle: DatabaseHandle; plans: string[] } {
  const plans: string[] = [];
  const handle = {
    select: async (statement: string, values?: unknown[] | null) => {
      const steps = file.select<{ detail: string }>(`EXPLAIN QUERY PLAN ${statement}`, values ?? []);
      plans.push(steps.map((step) => step.detail).join("; "));
      return [];
    },
  } as unknown as DatabaseHandle;
  return { handle, plans };
}
