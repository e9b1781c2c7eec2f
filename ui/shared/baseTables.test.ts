import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { CREATE_BATCHES_TABLE } from "./tables/batches";
import { CREATE_COURSES_TABLE } from "./tables/courses";
import { CREATE_EXPENSES_TABLE } from "./tables/expenses";
import { CREATE_STUDENTS_TABLE } from "./tables/students";

// The pages create the base tables themselves when they are missing; those statements must
// give the very shape the host's first migration gives, or a database would differ by which
// happened to run first.
const migrationSource = readFileSync(new URL("../../src/app/schema_migrations.cpp", import.meta.url), "utf8");

function columnsOf(statement: string, table: string): string[] {
  const match = statement.match(new RegExp(`CREATE TABLE (?:IF NOT EXISTS )?${table} \\(([^;]*?)\\n?\\)`, "s"));
  if (!match) throw new Error(`no CREATE TABLE for ${table}`);
  return match[1]
    .split("\n")
    .map((line) => line.trim().replace(/,$/, ""))
    .filter((line) => line !== "" && !line.startsWith("--"));
}

describe("the page's base-table statements", () => {
  it.each([
    ["students", CREATE_STUDENTS_TABLE],
    ["courses", CREATE_COURSES_TABLE],
    ["expenses", CREATE_EXPENSES_TABLE],
    ["batches", CREATE_BATCHES_TABLE],
  ])("give %s the migration's columns", (table, statement) => {
    expect(columnsOf(statement, table)).toEqual(columnsOf(migrationSource, table));
  });
});
