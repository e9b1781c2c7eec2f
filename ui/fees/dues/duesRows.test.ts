import { describe, expect, test } from "vitest";
import { matchesDuesSearch, outstandingTotal, remainingDues } from "./duesRows";
import type { DuesRow } from "./duesRows";

describe("what a defaulter still owes", () => {
  const owing = (total_fee: number, total_paid: number): DuesRow => ({ id: 1, full_name: "A", course: "DCA", contact_number: "9", total_fee, total_paid });

  test.each([
    { fee: 6000.2, paid: 6000, owed: 0.2 },
    { fee: 18500, paid: 7250, owed: 11250 },
    { fee: 1000, paid: 333.33 * 3, owed: 0.01 },
  ])("fee $fee less $paid paid is $owed", ({ fee, paid, owed }) => {
    expect(remainingDues(owing(fee, paid))).toBe(owed);
  });

  test("the total adds the rounded debts, so it never shows float drift", () => {
    expect(outstandingTotal([owing(6000.2, 6000), owing(0.3, 0.2), owing(100.1, 0)])).toBe(100.4);
  });
});

describe("the dues board's search", () => {
  const row: DuesRow = { id: 3, full_name: "Kavya Rao", course: "Tally Prime", contact_number: "98111-00002", total_fee: 1, total_paid: 0 };
  test.each([
    ["KAVYA", true],
    ["tally p", true],
    ["PRIME", true],
    ["98111-0", true],
    ["9811100002", false],
    ["rao ", false],
    ["", true],
  ])("%j matches: %s", (search, expected) => {
    expect(matchesDuesSearch(row, search)).toBe(expected);
  });
});
