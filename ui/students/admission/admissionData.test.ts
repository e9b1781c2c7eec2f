import { describe, expect, it } from "vitest";
import { readCourseChoice } from "./admissionData";
import { courseDefaults } from "./admissionDraft";

describe("a course choice as read", () => {
  it.each([
    { stored: 4500, fees: 4500, field: "4500" },
    { stored: 6200.5, fees: 6200.5, field: "6200.5" },
    { stored: "3000", fees: 3000, field: "3000" },
    { stored: 0, fees: 0, field: "0" },
    { stored: "", fees: null, field: "" },
    { stored: null, fees: null, field: "" },
    { stored: "free", fees: null, field: "" },
  ])("a fee stored as $stored reads as $fees and fills the fee field with '$field'", ({ stored, fees, field }) => {
    const course = readCourseChoice({ title: "कंप्यूटर बेसिक्स", fees: stored });
    expect(course).toEqual({ title: "कंप्यूटर बेसिक्स", fees });
    expect(courseDefaults([course])).toEqual({ course: "कंप्यूटर बेसिक्स", total_fee: field });
  });

  it("reads a course without a title as an empty title", () => {
    expect(readCourseChoice({ title: null, fees: 100 })).toEqual({ title: "", fees: 100 });
  });
});
