import type { FeeTransactionRow } from "./feeDeskData";
import type { ModeFilter } from "./paymentModes";
import { formatReceiptCode } from "../receipt/receiptCode";

// The list's two tests, made in the page over the loaded rows. The search text is taken as
// typed (a trailing blank is searched for) and compared in lower case with the student's name
// and the receipt code.
export function matchesTransaction(row: FeeTransactionRow, search: string, mode: ModeFilter): boolean {
  const needle = search.toLowerCase();
  const found =
    String(row.full_name ?? "").toLowerCase().includes(needle) ||
    formatReceiptCode(row.receipt_no).toLowerCase().includes(needle);
  return found && (mode === "All" || row.payment_mode === mode);
}

export function filterTransactions(rows: readonly FeeTransactionRow[], search: string, mode: ModeFilter): FeeTransactionRow[] {
  return rows.filter((row) => matchesTransaction(row, search, mode));
}
