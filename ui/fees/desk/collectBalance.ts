import { paiseText, roundToPaise } from "../../shared/money";

// What a student still owes: the course fee less everything paid, in whole paise; negative
// after an overpayment.
export function balanceOwed(totalFee: unknown, paid: number): number {
  return roundToPaise(Number(totalFee) - paid);
}

// The amount the collect form fills in for a balance: all of it, as plain decimal text, or
// "0" for a student who owes nothing.
export function amountToCollect(balance: number): string {
  return balance > 0 ? paiseText(balance) : "0";
}
