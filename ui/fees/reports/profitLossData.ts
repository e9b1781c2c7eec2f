import type { DatabaseHandle } from "../../host";
import type { InflowByMonth, OutflowByMonth } from "./profitLossRules";
import type { CategoryTotal, CourseTotal, ReportQueries } from "./reportLoad";

// The report's four selects; it only reads. Each takes the year as four-digit text, $1, and
// reads the range from its first day to the next year's first day of the indexed date column:
// ISO text sorts as the moments it names, so the range holds the very rows whose year is $1,
// and the index finds them without reading every payment of the office. A payment's month is
// that of its UTC timestamp, a voucher's that of its date.

function ofYear(column: string): string {
  return `${column} >= $1 || '-01-01' AND ${column} < ($1 + 1) || '-01-01'`;
}

const selectInflowByMonth = `SELECT strftime('%m', payment_date) as month, SUM(amount) as total_inflow
  FROM fees
  WHERE ${ofYear("payment_date")}
  GROUP BY month`;

const selectOutflowByMonth = `SELECT strftime('%m', date) as month, SUM(amount) as total_outflow
  FROM expenses
  WHERE ${ofYear("date")}
  GROUP BY month`;

const selectExpensesByCategory = `SELECT category, SUM(amount) as total_spent
  FROM expenses
  WHERE ${ofYear("date")}
  GROUP BY category
  ORDER BY total_spent DESC`;

const selectCollectionsByCourse = `SELECT s.course, SUM(f.amount) as total_collected
  FROM fees f INNER JOIN students s ON f.student_id = s.id
  WHERE ${ofYear("f.payment_date")}
  GROUP BY s.course
  ORDER BY total_collected DESC`;

export function reportQueries(db: DatabaseHandle): ReportQueries {
  return {
    inflowByMonth: (year) => db.select<InflowByMonth>(selectInflowByMonth, [year]),
    outflowByMonth: (year) => db.select<OutflowByMonth>(selectOutflowByMonth, [year]),
    expensesByCategory: (year) => db.select<CategoryTotal>(selectExpensesByCategory, [year]),
    collectionsByCourse: (year) => db.select<CourseTotal>(selectCollectionsByCourse, [year]),
  };
}
