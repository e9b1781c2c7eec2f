import { describe, expect, test } from "vitest";
import { firstFieldRefusal, lengthRefusal, textLimits, type FieldRules } from "./fieldChecks";

describe("a text against its field's length", () => {
  test.each<[string, number, number, boolean]>([
    ["a name", textLimits.name, 200, true],
    ["a name", textLimits.name, 201, false],
    ["a phone", textLimits.phone, 20, true],
    ["a phone", textLimits.phone, 21, false],
    ["remarks", textLimits.remarks, 1000, true],
    ["remarks", textLimits.remarks, 1001, false],
    ["a restored name", textLimits.name, 10000, false],
    ["nothing", textLimits.name, 0, true],
  ])("%s of %i allowed, %i long: taken %s", (_kind, limit, length, taken) => {
    expect(lengthRefusal("Field", "x".repeat(length), limit) === "").toBe(taken);
  });

  test("the complaint names the field, its limit and the length typed", () => {
    expect(lengthRefusal("Candidate Full Name", "a".repeat(1201), 1000)).toBe(
      "Candidate Full Name takes at most 1,000 characters; this one has 1,201.",
    );
  });

  test("a letter outside the basic plane counts as the field counts it, in UTF-16 units", () => {
    // The browser's maxLength counts UTF-16 code units; the save must not take more than the field.
    expect(lengthRefusal("Name", "𝒜".repeat(100), 200)).toBe("");
    expect(lengthRefusal("Name", "𝒜".repeat(101), 200)).not.toBe("");
  });
});

describe("a draft against its form's rules", () => {
  type Draft = { name: string; phone: string; joined: string; note: string | null };
  const rules = {
    name: { fieldName: "Full Staff Name", maxLength: textLimits.name },
    phone: { fieldName: "Contact Number", maxLength: textLimits.phone },
    joined: { fieldName: "Joining Date", span: "record" },
  } as const satisfies FieldRules<Draft>;
  const fine: Draft = { name: "Asha Rao", phone: "9876543210", joined: "2026-01-15", note: null };
  const today = "2026-12-17";

  test.each<[string, Partial<Draft>, RegExp | ""]>([
    ["every field fine", {}, ""],
    ["a long name", { name: "n".repeat(201) }, /^Full Staff Name takes at most 200 characters/],
    ["a long phone", { phone: "9".repeat(21) }, /^Contact Number takes at most 20 characters/],
    ["a short year", { joined: "0026-01-15" }, /^Joining Date must be a date between 01\/01\/2000 and 17\/12\/2027/],
    ["the first of two faults, in the table's order", { phone: "9".repeat(21), joined: "0026-01-15" }, /^Contact Number/],
    ["a field without a rule is not checked", { note: "n".repeat(5000) }, ""],
  ])("%s", (_case, change, expected) => {
    const refusal = firstFieldRefusal(rules, { ...fine, ...change }, today);
    if (expected === "") expect(refusal).toBe("");
    else expect(refusal).toMatch(expected);
  });
});
