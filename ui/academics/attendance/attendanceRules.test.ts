import { describe, expect, it } from "vitest";
import { absenceBadge, absenceTotalsById, marksForDay, phoneOf } from "./attendanceRules";
import type { AttendanceStudent } from "./attendanceRules";

const student = (id: number, contact: string | null = "9000000000", whatsapp: string | null = null): AttendanceStudent => ({
  id,
  full_name: `Student ${id}`,
  contact_number: contact,
  whatsapp,
});

describe("absenceBadge", () => {
  it.each([
    [0, "🟢 Regular", "#dcfce7", "#15803d", "#86efac"],
    [1, "⚠️ 1 Total Absence", "#fef8ee", "#b45309", "#fde68a"],
    [3, "⚠️ 3 Total Absences", "#fef8ee", "#b45309", "#fde68a"],
    [4, "⚠️ 4 Total Absences", "#fee2e2", "#b91c1c", "#fca5a5"],
    [12, "⚠️ 12 Total Absences", "#fee2e2", "#b91c1c", "#fca5a5"],
  ])("%i absences read %s", (total, text, background, color, border) => {
    expect(absenceBadge(total)).toEqual({ text, colours: { background, color, border } });
  });
});

describe("marksForDay", () => {
  const students = [student(1), student(2), student(3)];

  it("shows everyone present on a day never saved", () => {
    expect(marksForDay(students, [])).toEqual({ 1: "P", 2: "P", 3: "P" });
  });

  it("takes the saved rows and shows present for the students without one", () => {
    expect(marksForDay(students, [{ student_id: 2, status: "A" }, { student_id: 3, status: "P" }])).toEqual({ 1: "P", 2: "A", 3: "P" });
  });

  it("ignores rows of students no longer listed and reads only A as absent", () => {
    const marks = marksForDay(students, [
      { student_id: 9, status: "A" },
      { student_id: 1, status: "a" },
      { student_id: 3, status: null },
    ]);
    expect(marks).toEqual({ 1: "P", 2: "P", 3: "P" });
  });
});

describe("phoneOf", () => {
  it.each([
    ["the messaging number when there is one", student(1, "111", "222"), "222"],
    ["the contact number when the messaging number is empty", student(1, "111", ""), "111"],
    ["the contact number when there is no messaging number", student(1, "111", null), "111"],
    ["nothing when neither is stored", student(1, null, null), ""],
  ])("shows %s", (_case, row, expected) => {
    expect(phoneOf(row)).toBe(expected);
  });
});

it("absenceTotalsById reads the counts by student id, whatever form the numbers arrive in", () => {
  const totals = absenceTotalsById([
    { student_id: 4, total_absences: 3 },
    { student_id: 7, total_absences: "2" },
  ]);
  expect([totals.get(4), totals.get(7), totals.get(5)]).toEqual([3, 2, undefined]);
});
