import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createSqliteFile, planRecorder, initialSchemaScript, type SqliteFile } from "../../shared/sqliteFileForTests";
import { reportQueries } from "./profitLossData";

// The report once chose a year's rows by strftime('%Y', …) = $1, which reads every row of the
// office. Its date range must keep exactly those rows: these are the filters it replaced.
const yearFilterOfBefore = {
  inflowByMonth: `SELECT strftime('%m', payment_date) as month, SUM(amount) as total_inflow
    FROM fees WHERE strftime('%Y', payment_date) = $1 GROUP BY month`,
  outflowByMonth: `SELECT strftime('%m', date) as month, SUM(amount) as total_outflow
    FROM expenses WHERE strftime('%Y', date) = $1 GROUP BY month`,
  expensesByCategory: `SELECT category, SUM(amount) as total_spent
    FROM expenses WHERE strftime('%Y', date) = $1 GROUP BY category ORDER BY total_spent DESC`,
  collectionsByCourse: `SELECT s.course, SUM(f.amount) as total_collected
    FROM fees f INNER JOIN students s ON f.student_id = s.id
    WHERE strftime('%Y', f.payment_date) = $1 GROUP BY s.course ORDER BY total_collected DESC`,
};

// Payment moments at the edges of months and years, written as the fee desk writes them.
function boundaryInstants(year: number): Date[] {
  const instants: Date[] = [];
  for (let month = 0; month < 12; month++) {
    instants.push(new Date(Date.UTC(year, month, 1, 0, 0, 0)));
    instants.push(new Date(Date.UTC(year, month + 1, 1, 0, 0, 0) - 1000));
  }
  instants.push(new Date(`${year}-01-01T00:30:00+05:30`));
  instants.push(new Date(`${year}-12-31T23:59:00Z`));
  instants.push(new Date(`${year}-12-31T23:59:59.999Z`));
  return instants;
}

const instants = [2025, 2026, 2027].flatMap(boundaryInstants);
const courses = ["DCA", "Tally Prime", "", "Python Basics"];
const categories = ["Rent", "Electricity", "Salaries"];

let file: SqliteFile;

beforeAll(() => {
  file = createSqliteFile();
  const lines = [initialSchemaScript(), "BEGIN;"];
  courses.forEach((course, index) => {
    lines.push(
      `INSERT INTO students (id, full_name, contact_number, course, admission_date, total_fee) VALUES (${index + 1}, 'Student ${index + 1}', '9000000000', '${course}', '2025-01-01', 1000);`,
    );
  });
  // Every row's amount is a power of two of its own, so a sum shows exactly which rows it took.
  instants.forEach((instant, index) => {
    const amount = 2 ** (index % 50);
    const timestamp = instant.toISOString();
    lines.push(
      `INSERT INTO fees (student_id, amount, payment_mode, payment_date) VALUES (${(index % courses.length) + 1}, ${amount}, 'Cash', '${timestamp}');`,
      `INSERT INTO expenses (amount, category, date) VALUES (${amount}, '${categories[index % categories.length]}', '${timestamp.slice(0, 10)}');`,
    );
  });
  lines.push("COMMIT;");
  file.run(lines.join("\n"));
});

afterAll(() => file.remove());

const byMonth = <T extends { month: unknown }>(rows: T[]) => [...rows].sort((a, b) => String(a.month).localeCompare(String(b.month)));

describe("the report's year", () => {
  const queries = () => reportQueries(file.handle());

  it.each(["2024", "2025", "2026", "2027", "2028"])("%s takes the same payments and vouchers as the strftime filter did", async (year) => {
    const report = queries();
    expect(byMonth(await report.inflowByMonth(year))).toEqual(byMonth(file.select<{ month: unknown }>(yearFilterOfBefore.inflowByMonth, [year])));
    expect(byMonth(await report.outflowByMonth(year))).toEqual(byMonth(file.select<{ month: unknown }>(yearFilterOfBefore.outflowByMonth, [year])));
    expect(await report.expensesByCategory(year)).toEqual(file.select(yearFilterOfBefore.expensesByCategory, [year]));
    expect(await report.collectionsByCourse(year)).toEqual(file.select(yearFilterOfBefore.collectionsByCourse, [year]));
  });

  it("counts half past midnight of 1 January in India, still 31 December in UTC, in the year before", async () => {
    const [january] = (await queries().inflowByMonth("2026")).filter((row) => row.month === "01");
    const [december] = (await queries().inflowByMonth("2025")).filter((row) => row.month === "12");
    const payments = instants.map((instant, index) => ({ instant, amount: 2 ** (index % 50) }));
    const indiaMidnight = payments.find(({ instant }) => instant.toISOString() === "2025-12-31T19:00:00.000Z");
    expect(indiaMidnight).toBeDefined();
    const sumOf = (test: (instant: Date) => boolean) =>
      payments.filter(({ instant }) => test(instant)).reduce((sum, { amount }) => sum + amount, 0);
    expect(january.total_inflow).toBe(sumOf((instant) => instant.toISOString().startsWith("2026-01")));
    expect(december.total_inflow).toBe(sumOf((instant) => instant.toISOString().startsWith("2025-12")));
    expect(december.total_inflow).toBeGreaterThanOrEqual(indiaMidnight!.amount);
  });

  it("is found through the date indexes, not by reading every payment and voucher", async () => {
    const { handle: explaining, plans } = planRecorder(file);
    const report = reportQueries(explaining);
    await report.inflowByMonth("2026");
    await report.outflowByMonth("2026");
    await report.expensesByCategory("2026");
    await report.collectionsByCourse("2026");
    expect(plans[0]).toMatch(/SEARCH fees USING INDEX idx_fees_date/);
    expect(plans[1]).toMatch(/SEARCH expenses USING INDEX idx_expenses_date/);
    expect(plans[2]).toMatch(/SEARCH expenses USING INDEX idx_expenses_date/);
    expect(plans[3]).toMatch(/SEARCH f USING INDEX idx_fees_date/);
    for (const plan of plans) expect(plan).not.toMatch(/SCAN (fees|expenses|f)\b/);
  });
});
