import type { DatabaseHandle } from "../../host";
import type { InflowByMonth, OutflowByMonth } from "./profitLossRules";
import type { CategoryTotal, CourseTotal, ReportQueries } from "./reportLoad";

// The report's four selects; it only reads. Each takes the year as four-digit text, since
// strftime answers text and SQLite finds text unequal to any number. A payment's month is that
// of its UTC timestamp, a voucher's that of its date.

const selectInflowByMonth = `SELECT strftime('%m', payment_date) as month, SUM(amount) as total_inflow
  FROM fees
  WHERE strftime('%Y', payment_date) = $1
  GROUP BY month`;

const selectOutflowByMonth = `SELECT strftime('%m', date) as month, SUM(amount) as total_outflow
  FROM expenses
  WHERE strftime('%Y', date) = $1
  GROUP BY month`;

const selectExpensesByCategory = `SELECT category, SUM(amount) as total_spent
  FROM expenses
  WHERE strftime('%Y', date) = $1
  GROUP BY category
  ORDER BY total_spent DESC`;

const selectCollectionsByCourse = `SELECT s.course, SUM(f.amount) as total_collected
  FROM fees f INNER JOIN students s ON f.student_id = s.id
  WHERE strftime('%Y', f.payment_date) = $1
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
