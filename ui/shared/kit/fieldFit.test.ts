import { expect, test } from "vitest";
import { firstColumnWidth, needsWholeRow } from "./fieldFit";

test.each([
  ["212px 212px", 212],
  ["172.5px 172.5px 172.5px", 172.5],
  ["430px", 430],
  ["none", Number.NaN],
  ["", Number.NaN],
  ["repeat(auto-fill, minmax(160px, 1fr))", Number.NaN],
])("the first column of %j is %s px", (template, width) => {
  expect(firstColumnWidth(template)).toBe(width);
});

test.each([
  [192, 172, true], // "🟡 Medium Baseline" in a 172 px column: cut, so it takes the row
  [192, 207, false],
  [192, 192, false],
  [192.4, 192, false], // rounding, not a cut
  [192, Number.NaN, false], // not in a grid: nothing to do
])("a choice needing %s px in a %s px column takes the whole row: %s", (needed, column, whole) => {
  expect(needsWholeRow(needed, column)).toBe(whole);
});
