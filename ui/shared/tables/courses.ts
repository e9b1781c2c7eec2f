import type { DatabaseHandle } from "../../host";
import { pageTableStatement } from "./pageTables";

// The course catalogue: written by the course page and the admission form's inline creator,
// read by the admission form and every page that offers a course by its title.
export type CourseRow = {
  id: number;
  title: string;
  category: string | null;
  duration: string | null;
  fees: number | null;
};

// The shape the base schema gives the table; a broken table is replaced by exactly this.
export const CREATE_COURSES_TABLE = pageTableStatement("courses");

export const courseColumns = ["id", "title", "category", "duration", "fees"] as const;

// Reads the table's own column list; an absent table simply has none.
const selectCourseColumns = "SELECT name FROM pragma_table_info('courses')";

// The archive name is the one value written into a statement's text rather than bound: SQL
// cannot bind a table name. It comes from the clock alone, never from input.
export function courseArchiveName(nowMs: number): string {
  return `old_courses_archive_${Math.trunc(nowMs)}`;
}

export function archiveCoursesStatement(nowMs: number): string {
  return `ALTER TABLE courses RENAME TO ${courseArchiveName(nowMs)}`;
}

// The columns of the expected five that a table lacks; all five for a missing table. Extra
// columns, types and constraints are not examined.
export function missingCourseColumns(columnNames: readonly unknown[]): string[] {
  const present = new Set(columnNames.map((name) => String(name).toLowerCase()));
  return courseColumns.filter((column) => !present.has(column));
}

// Moves a `courses` table that is missing or lacks one of its columns aside and creates an
// empty one of the expected shape. Only the table's column list decides: a probe that fails for
// another reason (a locked file, say) is passed to the caller and changes nothing, so a healthy
// catalogue is never archived by accident.
export async function ensureCourseTableShape(db: DatabaseHandle, now: () => number = Date.now): Promise<void> {
  const columns = await db.select<{ name: unknown }>(selectCourseColumns);
  if (missingCourseColumns(columns.map((column) => column.name)).length === 0) return;
  try {
    await db.execute(archiveCoursesStatement(now()));
    console.log("Broken table successfully archived.");
  } catch {
    // No table to move aside (the usual case on a database without one): the create follows.
  }
  await db.execute(CREATE_COURSES_TABLE);
}

