import { describe, expect, it } from "vitest";
import { amountBasis, amountOnForm, amountToCollect, balanceOwed, typedAmountAfterAnswer } from "./collectBalance";
import type { OwedBalance, TypedAmount } from "./collectBalance";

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

describe("the amount field between a typed amount and the balances that arrive", () => {
  const asha9000: OwedBalance = { key: "1", ready: true, data: 9000 };
  const typedAt = (owed: OwedBalance, amount: string): TypedAmount => ({ basis: amountBasis(owed), amount });

  it.each([
    { name: "no student chosen, nothing typed", typed: null, owed: { key: "", ready: true, data: null }, shown: "" },
    { name: "a choice whose balance is awaited", typed: null, owed: { key: "1", ready: false, data: null }, shown: "" },
    { name: "a balance arrived, nothing typed", typed: null, owed: asha9000, shown: "9000" },
    { name: "a paid-up student", typed: null, owed: { key: "1", ready: true, data: -50.5 }, shown: "0" },
    { name: "typed against the balance shown", typed: typedAt(asha9000, "2500"), owed: asha9000, shown: "2500" },
    { name: "typed against another balance of the same student", typed: typedAt(asha9000, "2500"), owed: { key: "1", ready: true, data: 8000 }, shown: "8000" },
    { name: "typed for another student with the same balance", typed: typedAt(asha9000, "2500"), owed: { key: "2", ready: true, data: 9000 }, shown: "9000" },
    { name: "typed while the balance was awaited", typed: typedAt({ key: "1", ready: false, data: null }, "700"), owed: asha9000, shown: "9000" },
  ] as { name: string; typed: TypedAmount | null; owed: OwedBalance; shown: string }[])("$name shows '$shown'", ({ typed, owed, shown }) => {
    expect(amountOnForm(typed, owed)).toBe(shown);
  });

  it("keeps a typed amount when the lists are read again and the balance is unchanged", () => {
    const typed = typedAt(asha9000, "2500");
    const after = typedAmountAfterAnswer(typed, "1", 9000);
    expect(after).toBe(typed);
    expect(amountOnForm(after, asha9000)).toBe("2500");
  });

  it("never brings a typed amount back once another balance has arrived, even when the first one returns", () => {
    const typed = typedAt(asha9000, "2500");
    const afterChange = typedAmountAfterAnswer(typed, "1", 8000);
    expect(afterChange).toBeNull();
    expect(amountOnForm(typedAmountAfterAnswer(afterChange, "1", 9000), asha9000)).toBe("9000");
  });

  it("drops a typed amount when the answer is another student's, whatever the figure", () => {
    expect(typedAmountAfterAnswer(typedAt(asha9000, "2500"), "2", 9000)).toBeNull();
  });
});
