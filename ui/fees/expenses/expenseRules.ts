import { textLimits, type FieldRules } from "../../shared/fieldChecks";
import { todayIsoDate } from "../../shared/format";
import { containsFolded, numberOf } from "../../shared/values";

// What the ledger decides without the database: its categories, its totals, which rows the
// filter and the search let through, and the words of the void question.

export const expenseCategories = [
  "Salaries",
  "Rent & Maintenance",
  "Electricity & Utilities",
  "Marketing & Printing",
  "Lab Equipment Assets",
  "Miscellaneous Costs",
] as const;

export const defaultExpenseCategory = expenseCategories[0];

// The filter's value for "no category filter".
export const allCategories = "All";

export const categoryFilterOptions = [{ value: allCategories, label: "All Costs" }, ...expenseCategories] as const;

export type ExpenseDraft = { amount: string; category: string; date: string; remarks: string };

// What each field takes, for the field and for the save.
export const expenseFieldRules = {
  date: { fieldName: "Transaction Date", span: "record" },
  remarks: { fieldName: "Description / Payee Details", maxLength: textLimits.remarks },
} as const satisfies FieldRules<ExpenseDraft>;

// A fresh voucher form. Its date is today's UTC date, as every date field's default: just after
// local midnight east of Greenwich that is still yesterday.
export function emptyExpenseDraft(now: Date = new Date()): ExpenseDraft {
  return { amount: "", category: defaultExpenseCategory, date: todayIsoDate(now), remarks: "" };
}

type Voucher = { amount: unknown; category: unknown; date: unknown; remarks: unknown };

export type LedgerTotals = { totalExpense: number; currentMonthExpense: number };

// The current month is read from the UTC clock, the same calendar as the form's default date,
// so a voucher dated "today" always counts in this month's card.
export function currentMonthPrefix(now: Date): string {
  return now.toISOString().slice(0, 7);
}

// Both cards count every voucher, whatever the search and the filter let through.
export function ledgerTotals(rows: readonly Voucher[], now: Date): LedgerTotals {
  const month = currentMonthPrefix(now);
  let totalExpense = 0;
  let currentMonthExpense = 0;
  for (const row of rows) {
    const amount = numberOf(row.amount);
    totalExpense += amount;
    if (String(row.date ?? "").startsWith(month)) currentMonthExpense += amount;
  }
  return { totalExpense, currentMonthExpense };
}

// A row is shown when its remarks or its category contain the search text (any letter case)
// and the filter is off or names its category exactly; shown rows keep the load's order.
export function visibleExpenses<Row extends Voucher>(rows: readonly Row[], search: string, category: string): Row[] {
  return rows.filter(
    (row) =>
      (containsFolded(row.remarks, search) || containsFolded(row.category, search)) &&
      (category === allCategories || row.category === category),
  );
}

// The amount is written as the plain number (15000, 0.5): the question names the figure as
// stored, without grouping or forced decimals.
export function voidQuestion(id: number, amount: number): string {
  return `Are you absolutely sure you want to permanently void expense record #${id} totaling ₹${String(amount)}? This alters financial history grids.`;
}
