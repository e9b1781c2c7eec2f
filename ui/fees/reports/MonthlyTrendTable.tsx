import { DataTable, Figure } from "../../shared/kit";
import type { Column } from "../../shared/kit";
import { formatRupees } from "../../shared/format";
import { barPercent, hasNoActivity, profitDisplay, type MonthlyFlowRow } from "./profitLossRules";
import type { Loadable, Statement } from "./reportLoad";
import styles from "./ProfitLossReport.module.css";

function TrendBars({ row, scale }: { row: MonthlyFlowRow; scale: number }) {
  if (hasNoActivity(row)) return <span className={styles.noActivity}>No active logs</span>;
  return (
    <div className={styles.bars}>
      {row.revenue > 0 && <div className={`${styles.bar} ${styles.inflowBar}`} style={{ width: `${barPercent(row.revenue, scale)}%` }} />}
      {row.expenses > 0 && <div className={`${styles.bar} ${styles.outflowBar}`} style={{ width: `${barPercent(row.expenses, scale)}%` }} />}
    </div>
  );
}

function columnsFor(scale: number): Column<MonthlyFlowRow>[] {
  return [
    { header: "MONTH", nowrap: true, cell: (row) => <strong>{row.monthName}</strong> },
    { header: "CASH FLOW TREND BAR (GREEN=IN / RED=OUT)", cell: (row) => <TrendBars row={row} scale={scale} /> },
    { header: "REVENUE", align: "right", nowrap: true, cell: (row) => <Figure className={styles.revenue}>{formatRupees(row.revenue)}</Figure> },
    { header: "EXPENSES", align: "right", nowrap: true, cell: (row) => <Figure className={styles.expenses}>{formatRupees(row.expenses)}</Figure> },
    {
      header: "NET PROFIT",
      align: "right",
      nowrap: true,
      cell: (row) => {
        const profit = profitDisplay(row.profit);
        return <Figure className={profit.loss ? styles.loss : styles.profit}>{profit.text}</Figure>;
      },
    },
  ];
}

// The twelve months of the chosen year; while they load, and after a failed load, no month.
export function MonthlyTrendTable({ statement }: { statement: Loadable<Statement> }) {
  const ready = statement.state === "ready" ? statement.value : null;
  return (
    <DataTable
      className={`${styles.months} report-months`}
      wrapHeaders
      columns={columnsFor(ready?.scaleMax ?? 1)}
      rows={ready?.months ?? []}
      rowKey={(row) => row.monthName}
      rowProps={(row) => ({ "data-month": row.monthName })}
      emptyText={statement.state === "loading" ? "Loading the year's figures..." : ""}
    />
  );
}
