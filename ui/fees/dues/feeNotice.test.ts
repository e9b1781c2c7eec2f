import { describe, expect, test } from "vitest";
import { buildFeeNotice } from "./feeNotice";

function noticeLines(name: string, courseLine: string, balance: string): string[] {
  return [
    "📢 *FEE NOTICE - QUELNA*",
    "",
    `Dear *${name}*,`,
    courseLine,
    "",
    ` Outstanding Balance: *${balance}*`,
    "",
    "Kindly process the balance at the center help desk via UPI or Cash at your earliest convenience.",
    "",
    "Thank you,",
    "Office Administration",
    "QUELNA (Varnel)",
  ];
}

describe("buildFeeNotice", () => {
  test.each([
    [
      "a student with a course",
      { full_name: "Asha Verma", course: "DCA" },
      12500,
      noticeLines(
        "Asha Verma",
        "This is a friendly notification regarding your pending installment for the *DCA* curriculum track. ",
        "₹12,500",
      ),
    ],
    [
      "a student whose course is empty",
      { full_name: "Ravi", course: "" },
      1234567.8915,
      noticeLines(
        "Ravi",
        "This is a friendly notification regarding your pending installment for the ** curriculum track. ",
        "₹12,34,567.892",
      ),
    ],
    [
      "a student with no course at all",
      { full_name: "Meena K", course: null },
      0.5,
      noticeLines(
        "Meena K",
        "This is a friendly notification regarding your pending installment for the ** curriculum track. ",
        "₹0.5",
      ),
    ],
  ])("%s", (_case, row, dues, lines) => {
    const notice = buildFeeNotice(row, dues);
    expect(notice.split("\n")).toEqual(lines);
    expect(notice.endsWith("\n")).toBe(false);
  });

  test("the institute's name and town come from the profile given", () => {
    const notice = buildFeeNotice({ full_name: "A", course: "B" }, 10, { instituteName: "ZETA", townName: "Orl" });
    expect(notice.startsWith("📢 *FEE NOTICE - ZETA*\n")).toBe(true);
    expect(notice.endsWith("\nZETA (Orl)")).toBe(true);
  });
});
