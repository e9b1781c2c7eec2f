// The receipt code of a payment: "INV-" and the receipt number with at least four digits.
// The printed receipt carries the payment's year as well ("INV-2026-0007"); the desk's list,
// search and edit dialog use the short form.
export function formatReceiptCode(receiptNo: number, year?: number): string {
  const number = String(receiptNo).padStart(4, "0");
  return year === undefined ? `INV-${number}` : `INV-${String(year).padStart(4, "0")}-${number}`;
}

// The year of a payment's UTC timestamp in the local calendar: a payment made just after
// midnight on 1 January, local time, belongs to the new year even though UTC still reads
// 31 December. Nothing for text that names no moment.
export function localPaymentYear(isoTimestamp: string): number | undefined {
  const moment = new Date(isoTimestamp);
  return Number.isNaN(moment.getTime()) ? undefined : moment.getFullYear();
}

// The code printed on a receipt: with the local year of its payment when the date reads.
export function printedReceiptCode(receiptNo: number, isoTimestamp: string): string {
  return formatReceiptCode(receiptNo, localPaymentYear(isoTimestamp));
}
