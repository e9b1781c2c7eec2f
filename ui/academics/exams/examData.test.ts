import { describe, expect, test } from "vitest";
import { readCandidateRow, readExamRow, readScoreRow } from "./examData";

describe("the exam board's rows as read", () => {
  test.each([
    { stored: 100, max: 100 },
    { stored: "50", max: 50 },
    { stored: 0, max: 0 },
    { stored: "", max: 0 },
    { stored: null, max: 0 },
  ])("a paper whose maximum is stored as $stored has the maximum $max", ({ stored, max }) => {
    const paper = readExamRow({ id: "12", exam_name: "हिंदी टंकण", course_title: "DCA", max_marks: stored, exam_date: "2026-03-05" });
    expect(paper).toEqual({ id: 12, exam_name: "हिंदी टंकण", course_title: "DCA", max_marks: max, exam_date: "2026-03-05" });
  });

  test("a score keeps half marks and reads a missing grade or name as empty text", () => {
    expect(readScoreRow({ id: 4, marks_obtained: "37.5", grade: null, status: "Fail / Re-test", full_name: undefined })).toEqual({
      id: 4,
      marks_obtained: 37.5,
      grade: "",
      status: "Fail / Re-test",
      full_name: "",
    });
  });

  test("a candidate's id stored as text compares as the number the form sends", () => {
    expect(readCandidateRow({ id: "31", full_name: "সুমিতা রায়" })).toEqual({ id: 31, full_name: "সুমিতা রায়" });
  });
});
