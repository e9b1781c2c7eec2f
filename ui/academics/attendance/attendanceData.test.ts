import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSqliteFile, planRecorder, type SqliteFile } from "../../shared/sqliteFileForTests";
import { ensureAttendanceTable, readSheetStudent, selectAbsenceTotalsOf, selectMarksOfDay } from "./attendanceData";

describe("a sheet's student as read", () => {
  it.each([
    { whatsapp: "9811122233", contact_number: "9000000000", phone: "9811122233" },
    { whatsapp: "", contact_number: "9000000000", phone: "9000000000" },
    { whatsapp: null, contact_number: "9000000000", phone: "9000000000" },
    { whatsapp: null, contact_number: null, phone: "" },
    { whatsapp: 9811122233, contact_number: null, phone: "9811122233" },
  ])("whatsapp $whatsapp and contact $contact_number show $phone", ({ whatsapp, contact_number, phone }) => {
    expect(readSheetStudent({ id: 5, full_name: "Priyanka Sharma", contact_number, whatsapp }).phone).toBe(phone);
  });

  it("reads an id stored as text as the number its marks are kept under, and a missing name as empty", () => {
    expect(readSheetStudent({ id: "17", full_name: null, contact_number: "9000000000", whatsapp: null })).toEqual({
      id: 17,
      full_name: "",
      contact_number: "9000000000",
      whatsapp: null,
      phone: "9000000000",
    });
  });
});

describe("the register's table on a file made before its indexes", () => {
  let file: SqliteFile;
  beforeAll(() => {
    file = createSqliteFile();
    // The table as the register made it before, with marks of two courses in it.
    file.run(`CREATE TABLE attendance (
      id INTEGER PRIMARY KEY AUTOINCREMENT, student_id INTEGER NOT NULL, course TEXT NOT NULL,
      date TEXT NOT NULL, status TEXT NOT NULL, UNIQUE(student_id, course, date));
      INSERT INTO attendance (student_id, course, date, status) VALUES
        (1, 'DCA', '2026-03-02', 'A'), (1, 'DCA', '2026-03-03', 'A'), (2, 'DCA', '2026-03-02', 'P'),
        (2, 'Tally Prime', '2026-03-02', 'A'), (3, 'DCA', '2026-03-03', 'A');`);
  });
  afterAll(() => file.remove());

  it("gets the indexes at the next open, keeps its marks, and a second open changes nothing", async () => {
    const db = file.handle();
    await ensureAttendanceTable(db);
    await ensureAttendanceTable(db);
    const indexes = file.select<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'attendance' AND sql IS NOT NULL ORDER BY name");
    expect(indexes.map((index) => index.name)).toEqual(["idx_attendance_course_date", "idx_attendance_course_status"]);
    expect(await selectAbsenceTotalsOf(db, "DCA")).toEqual([
      { student_id: 1, total_absences: 2 },
      { student_id: 3, total_absences: 1 },
    ]);
    const day = await selectMarksOfDay(db, "DCA", "2026-03-02");
    expect([...day].sort((a, b) => a.student_id - b.student_id)).toEqual([
      { student_id: 1, status: "A" },
      { student_id: 2, status: "P" },
    ]);
  });

  it("finds a course's absences and a day's marks through them, never reading every mark", async () => {
    await ensureAttendanceTable(file.handle());
    const { handle: explaining, plans } = planRecorder(file);
    await selectAbsenceTotalsOf(explaining, "DCA");
    await selectMarksOfDay(explaining, "DCA", "2026-03-02");
    expect(plans[0]).toMatch(/SEARCH attendance USING COVERING INDEX idx_attendance_course_status \(course=\? AND status=\?\)/);
    expect(plans[1]).toMatch(/SEARCH attendance USING INDEX idx_attendance_course_date \(course=\? AND date=\?\)/);
  });
});
