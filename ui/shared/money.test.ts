import { describe, expect, it } from "vitest";
import { paiseText, roundToPaise } from "./money";

describe("roundToPaise", () => {
  it.each([
    { amount: 6000.2 - 6000, rounded: 0.2 },
    { amount: 0.1 + 0.2, rounded: 0.3 },
    { amount: 1500, rounded: 1500 },
    { amount: 1.005, rounded: 1.01 },
    { amount: 2.675, rounded: 2.68 },
    { amount: -0.004, rounded: 0 },
    { amount: -12.345, rounded: -12.35 },
    { amount: 4500 - 4499.999999999, rounded: 0 },
    { amount: Number.NaN, rounded: 0 },
  ])("$amount rounds to $rounded", ({ amount, rounded }) => {
    expect(Object.is(roundToPaise(amount), rounded)).toBe(true);
  });
});

describe("paiseText", () => {
  it.each([
    { amount: 6000.2 - 6000, text: "0.2" },
    { amount: 1500, text: "1500" },
    { amount: 1234.5600000001, text: "1234.56" },
    { amount: 10.1 - 0.1, text: "10" },
    { amount: 0.07, text: "0.07" },
    { amount: 250000.5, text: "250000.5" },
    { amount: -3.999, text: "-4" },
  ])("$amount is written $text", ({ amount, text }) => {
    expect(paiseText(amount)).toBe(text);
  });
});
