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

// The chosen student's balance as the form knows it: for which choice (`key`, the student id
// as text), whether that choice's own answer has arrived, and the answer.
export type OwedBalance = { key: string; ready: boolean; data: number | null };

// An amount typed by hand, and the balance answer it was typed against.
export type TypedAmount = { basis: string; amount: string };

function answerBasis(key: string, balance: number | null): string {
  return `${key}|${String(balance)}`;
}

export function amountBasis(owed: OwedBalance): string {
  return owed.ready ? answerBasis(owed.key, owed.data) : `${owed.key}|awaited`;
}

// The amount field: what was typed against the answer shown, else the answer's own amount
// (empty while the chosen student's balance is awaited or no student is chosen).
export function amountOnForm(typed: TypedAmount | null, owed: OwedBalance): string {
  if (typed !== null && typed.basis === amountBasis(owed)) return typed.amount;
  return owed.ready && owed.data !== null ? amountToCollect(owed.data) : "";
}

// A typed amount after a balance answer for `key` arrives: kept when the answer is the one it
// was typed against (the lists read again, this student's balance unchanged), dropped when
// the answer differs, so that a later answer equal to the first cannot bring it back.
export function typedAmountAfterAnswer(typed: TypedAmount | null, key: string, balance: number | null): TypedAmount | null {
  return typed !== null && typed.basis === answerBasis(key, balance) ? typed : null;
}
