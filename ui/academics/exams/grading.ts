export type Grade = "A+" | "A" | "B" | "C" | "F";
export type ScoreStatus = "Pass" | "Fail / Re-test";
export type GradeResult = { grade: Grade; status: ScoreStatus };

// The grade of a percentage. The bands are tried from the top; a value that falls in none of
// them (40 up to 55, or a percentage that is no number, as 0 marks of a paper whose
// maximum is 0) keeps the starting grade "C", a pass.
export function gradeForPercent(percent: number): GradeResult {
  let result: GradeResult = { grade: "C", status: "Pass" };
  if (percent >= 85) result = { grade: "A+", status: "Pass" };
  else if (percent >= 70) result = { grade: "A", status: "Pass" };
  else if (percent >= 55) result = { grade: "B", status: "Pass" };
  else if (percent < 40) result = { grade: "F", status: "Fail / Re-test" };
  return result;
}

// Divided first and then scaled, with no rounding: 42.5 of 50 must come out as exactly 85.
export function percentOf(marks: number, maxMarks: number): number {
  return (marks / maxMarks) * 100;
}

export function gradeForMarks(marks: number, maxMarks: number): GradeResult {
  return gradeForPercent(percentOf(marks, maxMarks));
}

// Marks equal to the maximum are full marks; only more than that is refused.
export function exceedsMaximum(marks: number, maxMarks: number): boolean {
  return marks > maxMarks;
}

// A row counts as failing when its stored status says so, whatever its case.
export function isFailingStatus(status: unknown): boolean {
  return String(status ?? "").toLowerCase().includes("fail");
}
