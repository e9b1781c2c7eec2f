import { describe, expect, it } from "vitest";
import { parseFeeText } from "./courses";

describe("parseFeeText", () => {
  it.each([
    { text: "4500", fee: 4500 },
    { text: "0", fee: 0 },
    { text: "-200", fee: -200 },
    { text: "4500.5", fee: 4500.5 },
    { text: "", fee: 0 },
    { text: "abc", fee: 0 },
  ])("'$text' reads as $fee", ({ text, fee }) => {
    expect(parseFeeText(text)).toBe(fee);
  });
});
