import { describe, expect, test } from "vitest";
import type { FeeTransactionRow } from "./feeDeskData";
import { filterTransactions } from "./transactionFilter";

function payment(receipt_no: number, full_name: string, payment_mode: string): FeeTransactionRow {
  return { receipt_no, student_id: 1, full_name, course: "DCA", amount: 100, payment_mode, payment_date: "2026-01-01T00:00:00.000Z", total_fee: 1000 };
}

const payments = [payment(12345, "Asha Verma", "UPI"), payment(42, "Ravi Kumar", "Cash"), payment(7, "asha k", "Bank Transfer")];

describe("the desk's search and mode filter", () => {
  test.each([
    ["", "All", [12345, 42, 7]],
    ["ASHA", "All", [12345, 7]],
    ["inv-00", "All", [42, 7]],
    ["INV-0007", "All", [7]],
    ["inv-12345", "All", [12345]],
    ["asha", "UPI", [12345]],
    ["", "Cash", [42]],
    ["", "Bank Transfer", [7]],
    // Not trimmed: the trailing blank is searched for.
    ["verma ", "All", []],
    ["asha ", "All", [12345, 7]],
  ] as const)("search %j with mode %s", (search, mode, receipts) => {
    expect(filterTransactions(payments, search, mode).map((row) => row.receipt_no)).toEqual(receipts);
  });
});
