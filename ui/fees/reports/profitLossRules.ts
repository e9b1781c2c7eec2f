import { formatRupees } from "../../shared/format";
import { numberOf } from "../../shared/values";

// The statement's arithmetic, apart from the database and the drawing: twelve month rows out of
// the two monthly sums, the scale of the bars, the way a loss is written, and the year picker.

export const monthNames = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
] as const;

export type MonthlyFlowRow = { monthName: string; revenue: number; expenses: number; profit: number };

// One group of the monthly selects: the month as SQLite's two digits ("01" to "12").
export type InflowByMonth = { month: unknown; total_inflow: unknown };
export type OutflowByMonth = { month: unknown; total_outflow: unknown };

function byMonth<Row extends { month: unknown }>(rows: readonly Row[], total: (row: Row) => unknown): Map<string, number> {
  return new Map(rows.map((row) => [String(row.month), numberOf(total(row))]));
}

// Every month of the year in calendar order, with 0 where the selects had no group.
export function monthlyFlowRows(inflow: readonly InflowByMonth[], outflow: readonly OutflowByMonth[]): MonthlyFlowRow[] {
  const revenueOf = byMonth(inflow, (row) => row.total_inflow);
  const expensesOf = byMonth(outflow, (row) => row.total_outflow);
  return monthNames.map((monthName, index) => {
    const key = String(index + 1).padStart(2, "0");
    const revenue = revenueOf.get(key) ?? 0;
    const expenses = expensesOf.get(key) ?? 0;
    return { monthName, revenue, expenses, profit: revenue - expenses };
  });
}

// Every bar of a year is measured against its largest monthly figure, in or out; the floor of 1
// keeps a year of tiny (or no) figures from dividing by zero.
export function scaleMaximum(rows: readonly MonthlyFlowRow[]): number {
  return Math.max(1, ...rows.flatMap((row) => [row.revenue, row.expenses]));
}

// A bar's width as a share of its cell; only figures above 0 get a bar at all.
export function barPercent(value: number, scale: number): number {
  return (value / scale) * 100;
}

export function hasNoActivity(row: MonthlyFlowRow): boolean {
  return row.revenue === 0 && row.expenses === 0;
}

// A loss is written "-₹5,000" here (the minus before the sign, unlike formatRupees' "₹-5,000").
// A difference that rounds to no paise at all is no loss: sums of decimals leave such crumbs.
export function profitDisplay(profit: number): { text: string; loss: boolean } {
  const lossText = formatRupees(Math.abs(profit));
  if (profit < 0 && lossText !== "₹0") return { text: "-" + lossText, loss: true };
  return { text: formatRupees(profit < 0 ? 0 : profit), loss: false };
}

export const reportYears = ["2025", "2026", "2027"] as const;

// The current year of the local calendar, as the picker writes years.
export function currentReportYear(now: Date = new Date()): string {
  return String(now.getFullYear()).padStart(4, "0");
}

// The picker's years: the fixed three, and the current year in its place among them when it is
// not one of them, so the picker always names the year whose figures open on screen.
export function reportYearsFor(currentYear: string): string[] {
  const years: string[] = [...reportYears];
  if (!years.includes(currentYear)) years.push(currentYear);
  return years.sort();
}
