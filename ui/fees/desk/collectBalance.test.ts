import { describe, expect, it } from "vitest";
import { amountToCollect, balanceOwed } from "./collectBalance";

describe("the balance and the amount filled in", () => {
  it.each([
    { totalFee: 6000.2, paid: 6000, balance: 0.2, amount: "0.2" },
    { totalFee: 0.3, paid: 0.1 + 0.2, balance: 0, amount: "0" },
    { totalFee: 18500, paid: 7250, balance: 11250, amount: "11250" },
    { totalFee: "4500", paid: 0, balance: 4500, amount: "4500" },
    { totalFee: 5000, paid: 6000.5, balance: -1000.5, amount: "0" },
    { totalFee: 1000, paid: 333.33 * 3, balance: 0.01, amount: "0.01" },
    { totalFee: null, paid: 0, balance: 0, amount: "0" },
  ])("fee $totalFee, paid $paid: owes $balance, fills $amount", ({ totalFee, paid, balance, amount }) => {
    expect(balanceOwed(totalFee, paid)).toBe(balance);
    expect(amountToCollect(balanceOwed(totalFee, paid))).toBe(amount);
  });
});
