import { describe, expect, it } from "vitest";
import { archiveCoursesStatement, courseArchiveName, missingCourseColumns } from "./courses";

describe("missingCourseColumns", () => {
  it.each([
    { columns: ["id", "title", "category", "duration", "fees"], missing: [] },
    { columns: ["id", "title", "category", "duration", "fees", "notes"], missing: [] },
    { columns: ["ID", "Title", "CATEGORY", "duration", "fees"], missing: [] },
    { columns: ["id", "title", "duration", "fees"], missing: ["category"] },
    { columns: ["id", "name", "fee"], missing: ["title", "category", "duration", "fees"] },
    { columns: [], missing: ["id", "title", "category", "duration", "fees"] },
  ])("$columns lacks $missing", ({ columns, missing }) => {
    expect(missingCourseColumns(columns)).toEqual(missing);
  });
});

describe("the archive name", () => {
  it("is the prefix and the time in whole milliseconds", () => {
    expect(courseArchiveName(1765862400123)).toBe("old_courses_archive_1765862400123");
    expect(courseArchiveName(1765862400123.7)).toBe("old_courses_archive_1765862400123");
    expect(archiveCoursesStatement(1765862400123)).toBe(
      "ALTER TABLE courses RENAME TO old_courses_archive_1765862400123",
    );
  });
});
