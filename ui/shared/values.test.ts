import { describe, expect, it } from "vitest";
import { containsFolded, errorText, numberOf, parseDecimal, textOf, textOr } from "./values";

describe("value readings", () => {
  it.each([
    [null, ""],
    [undefined, ""],
    [0, "0"],
    ["Asha", "Asha"],
  ])("textOf(%s)", (value, text) => expect(textOf(value)).toBe(text));

  it.each([
    [null, "N/A"],
    ["", "N/A"],
    [" ", " "],
    ["Lab 1", "Lab 1"],
  ])("textOr(%s)", (value, text) => expect(textOr(value, "N/A")).toBe(text));

  it.each([
    [null, 0],
    ["", 0],
    ["12.5", 12.5],
    ["abc", 0],
    [Number.NaN, 0],
    [-500, -500],
  ])("numberOf(%s)", (value, number) => expect(numberOf(value)).toBe(number));

  it.each([
    ["1500", 1500],
    ["12abc", 12],
    ["-2.5", -2.5],
    ["abc", 0],
    ["", 0],
  ])("parseDecimal(%s)", (text, number) => expect(parseDecimal(text)).toBe(number));

  it("compares searches in lower case and lets an empty search match", () => {
    expect(containsFolded("Dr. Nerav KOSTIN", "kostin")).toBe(true);
    expect(containsFolded(null, "")).toBe(true);
    expect(containsFolded("Teacher", "Accountant")).toBe(false);
  });

  it("reads failures thrown as errors and as plain texts", () => {
    expect(errorText(new Error("locked"))).toBe("locked");
    expect(errorText("error returned from database: (code: 5) database is locked")).toContain("code: 5");
  });
});
