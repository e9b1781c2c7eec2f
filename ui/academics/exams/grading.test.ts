import { describe, expect, it } from "vitest";
import { exceedsMaximum, gradeForMarks, gradeForPercent, isFailingStatus } from "./grading";

describe("gradeForMarks on a paper of 50", () => {
  it.each([
    [50, "A+", "Pass"],
    [42.5, "A+", "Pass"],
    [42, "A", "Pass"],
    [35, "A", "Pass"],
    [34.5, "B", "Pass"],
    [27.5, "B", "Pass"],
    [27, "C", "Pass"],
    [20, "C", "Pass"],
    [19.5, "F", "Fail / Re-test"],
    [0, "F", "Fail / Re-test"],
    [-3, "F", "Fail / Re-test"],
  ])("%d marks grade %s, %s", (marks, grade, status) => {
    expect(gradeForMarks(marks, 50)).toEqual({ grade, status });
  });
});

describe("gradeForMarks on a paper whose maximum is 0", () => {
  it.each([
    // 0 of 0 is no number: no band takes it, so it keeps the starting grade.
    [0, "C", "Pass"],
    [-0.5, "F", "Fail / Re-test"],
  ])("%d marks grade %s, %s", (marks, grade, status) => {
    expect(gradeForMarks(marks, 0)).toEqual({ grade, status });
  });
});

it("gradeForPercent compares without rounding", () => {
  expect(gradeForPercent(84.99999)).toEqual({ grade: "A", status: "Pass" });
  expect(gradeForPercent(39.99999)).toEqual({ grade: "F", status: "Fail / Re-test" });
  expect(gradeForPercent(Number.NaN)).toEqual({ grade: "C", status: "Pass" });
});

it.each([
  [50, 50, false],
  [50.5, 50, true],
  [0, 0, false],
  [0.5, 0, true],
  [-1, 0, false],
])("%d marks of %d exceed the maximum: %s", (marks, max, expected) => {
  expect(exceedsMaximum(marks, max)).toBe(expected);
});

it.each([
  ["Fail / Re-test", true],
  ["FAILED", true],
  ["Pass", false],
  [null, false],
])("status %s counts as failing: %s", (status, expected) => {
  expect(isFailingStatus(status)).toBe(expected);
});
