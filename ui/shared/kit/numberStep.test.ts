import { describe, expect, it } from "vitest";
import { stepMismatchMessage } from "./numberStep";

describe("stepMismatchMessage", () => {
  it.each([
    ["1500", 1, ""],
    ["-20", 1, ""],
    ["", 1, ""],
    ["abc", 1, ""],
    ["1500.5", 1, "Please enter a valid value. The two nearest valid values are 1500 and 1501."],
    ["-0.5", 1, "Please enter a valid value. The two nearest valid values are -1 and 0."],
    ["42.5", 0.5, ""],
    ["42.25", 0.5, "Please enter a valid value. The two nearest valid values are 42 and 42.5."],
    ["0.1", 0.01, ""],
    ["19999.99", 0.01, ""],
    ["0.005", 0.01, "Please enter a valid value. The two nearest valid values are 0 and 0.01."],
    ["1e3", 1, ""],
  ])("%s with step %s", (text, step, message) => {
    expect(stepMismatchMessage(text, step)).toBe(message);
  });
});
