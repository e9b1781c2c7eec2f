import { describe, expect, test } from "vitest";
import { readFeeStudent, readFeeTransaction } from "./feeDeskData";

describe("the desk's rows as read", () => {
  test.each([
    { stored: 18500, fee: 18500 },
    { stored: "4500.5", fee: 4500.5 },
    { stored: "", fee: 0 },
    { stored: null, fee: 0 },
    { stored: "unpaid", fee: 0 },
  ])("a fee stored as $stored reads as $fee", ({ stored, fee }) => {
    expect(readFeeStudent({ id: 3, full_name: "অমিত দাস", course: "DCA", total_fee: stored })).toEqual({ id: 3, full_name: "অমিত দাস", course: "DCA", total_fee: fee });
  });

  test("a student without a name or course reads them as empty texts", () => {
    expect(readFeeStudent({ id: "7", full_name: null, course: undefined, total_fee: 100 })).toEqual({ id: 7, full_name: "", course: "", total_fee: 100 });
  });

  test("a payment reads its amount and fee as numbers and keeps its texts as stored", () => {
    const row = readFeeTransaction({
      receipt_no: 42,
      student_id: "9",
      full_name: "தமிழ்செல்வி",
      course: null,
      amount: "1250.75",
      payment_mode: "UPI",
      payment_date: "2026-03-05T10:20:30.400Z",
      total_fee: null,
    });
    expect(row).toEqual({
      receipt_no: 42,
      student_id: 9,
      full_name: "தமிழ்செல்வி",
      course: "",
      amount: 1250.75,
      payment_mode: "UPI",
      payment_date: "2026-03-05T10:20:30.400Z",
      total_fee: 0,
    });
  });
});
