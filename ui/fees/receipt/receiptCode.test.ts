// The receipt's calendar is the local one; these cases are written for India (UTC+5:30), where
// 19:00 UTC on 31 December is already 00:30 on 1 January. Setting TZ here takes effect because
// each test file runs in a process of its own (the runner's default pool); the first case
// checks it did.
process.env.TZ = "Asia/Kolkata";

import { describe, expect, test } from "vitest";
import { formatDateTime } from "../../shared/format";
import { formatReceiptCode, localPaymentYear, printedReceiptCode } from "./receiptCode";

describe("formatReceiptCode", () => {
  test.each([
    [7, undefined, "INV-0007"],
    [7, 2026, "INV-2026-0007"],
    [1, undefined, "INV-0001"],
    [999, 2027, "INV-2027-0999"],
    [1234, undefined, "INV-1234"],
    [12345, undefined, "INV-12345"],
    [12345, 2026, "INV-2026-12345"],
  ])("receipt %i with year %s reads %s", (receiptNo, year, code) => {
    expect(formatReceiptCode(receiptNo, year)).toBe(code);
  });
});

describe("the printed year and date follow the local calendar", () => {
  test("the test runs five and a half hours ahead of UTC", () => {
    expect(new Date("2026-12-31T19:00:00.000Z").getTimezoneOffset()).toBe(-330);
  });

  test.each([
    // stored UTC timestamp, local year, printed code of receipt 7, printed date
    ["2026-12-31T19:00:00.000Z", 2027, "INV-2027-0007", "1/1/2027"],
    ["2026-12-31T18:29:59.999Z", 2026, "INV-2026-0007", "31/12/2026"],
    ["2026-12-31T18:30:00.000Z", 2027, "INV-2027-0007", "1/1/2027"],
    ["2026-03-05T10:00:00.000Z", 2026, "INV-2026-0007", "5/3/2026"],
  ])("a payment stored as %s", (stamp, year, code, date) => {
    expect(localPaymentYear(stamp)).toBe(year);
    expect(printedReceiptCode(7, stamp)).toBe(code);
    expect(formatDateTime(stamp)).toBe(date);
  });

  test("text that names no moment prints the code without a year", () => {
    expect(localPaymentYear("not a date")).toBeUndefined();
    expect(printedReceiptCode(42, "not a date")).toBe("INV-0042");
  });
});
