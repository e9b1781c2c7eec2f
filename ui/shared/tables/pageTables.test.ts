import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { pageTableStatement, statementsByName } from "./pageTables";

// Every source file of the page but the tests, by its path under ui/.
function pageSources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return pageSources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

describe("the page's table statements", () => {
  it.each([
    "students",
    "batches",
    "expenses",
    "courses",
    "erp_users",
    "staff",
    "erp_tasks",
    "erp_inventory",
    "erp_labs",
    "erp_inquiries",
    "attendance",
    "erp_exams",
    "erp_exam_marks",
    "erp_syllabus_tracker",
    "erp_placements",
  ])("hold the one statement that creates %s, without its comment or semicolon", (table) => {
    const statement = pageTableStatement(table);
    expect(statement).toMatch(new RegExp(`^CREATE TABLE (IF NOT EXISTS )?${table} \\(`));
    expect(statement).toMatch(/\)$/);
    expect(statement).not.toContain("--");
  });

  it("refuses a name no statement creates", () => {
    expect(() => pageTableStatement("recipes")).toThrow("no page table or index is named recipes");
  });
});

describe("statementsByName", () => {
  it("keys tables and indexes by the name they create, comments dropped", () => {
    const text = `-- the table
CREATE TABLE IF NOT EXISTS t (a TEXT);

-- its index
CREATE UNIQUE INDEX IF NOT EXISTS idx_t_a ON t (a);
CREATE INDEX idx_t_b ON t (b);
`;
    expect([...statementsByName(text)]).toEqual([
      ["t", "CREATE TABLE IF NOT EXISTS t (a TEXT)"],
      ["idx_t_a", "CREATE UNIQUE INDEX IF NOT EXISTS idx_t_a ON t (a)"],
      ["idx_t_b", "CREATE INDEX idx_t_b ON t (b)"],
    ]);
  });

  it.each([
    ["a statement that creates nothing", "CREATE TABLE t (a);\nDROP TABLE t;", "not a CREATE TABLE or CREATE INDEX statement: DROP TABLE t"],
    ["a name created twice", "CREATE TABLE t (a);\nCREATE TABLE IF NOT EXISTS t (a);", "t is created twice"],
  ])("refuses %s", (_case, text, message) => {
    expect(() => statementsByName(text)).toThrow(message);
  });
});

describe("the page's sources", () => {
  // The host takes a restored file only when its tables and indexes are defined as this text
  // defines them: a statement written anywhere else would make backups the host refuses.
  it("create no table, index, view or trigger but through pageTables.sql", () => {
    const ui = new URL("../..", import.meta.url).pathname;
    const creating = /\bCREATE\s+(?:UNIQUE\s+|TEMP\s+|TEMPORARY\s+|VIRTUAL\s+)?(?:TABLE|INDEX|VIEW|TRIGGER)\b/i;
    const elsewhere = pageSources(ui).filter(
      (path) => !path.endsWith(join("shared", "tables", "pageTables.ts")) && creating.test(readFileSync(path, "utf8")),
    );
    expect(elsewhere).toEqual([]);
  });
});
