import { describe, expect, it } from "vitest";
import { formatClockTime } from "./batchRules";

describe("formatClockTime", () => {
  it.each([
    ["00:30", "12:30 AM"],
    ["09:05", "9:05 AM"],
    ["11:59", "11:59 AM"],
    ["12:00", "12:00 PM"],
    ["13:45", "1:45 PM"],
    ["23:59", "11:59 PM"],
  ])("shows %s as %s", (stored, shown) => {
    expect(formatClockTime(stored)).toBe(shown);
  });
});
