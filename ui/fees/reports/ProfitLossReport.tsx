import { useCallback, useState } from "react";
import type { DatabaseHandle } from "../../host";
import { formatRupees } from "../../shared/format";
import { FilterSelect, Panel } from "../../shared/kit";
import { InstituteProfile } from "../../shared/pageSettings";
import { numberOf, textOf, textOr } from "../../shared/values";
import { MonthlyTrendTable } from "./MonthlyTrendTable";
import { reportQueries } from "./profitLossData";
import { currentReportYear, reportYearsFor } from "./profitLossRules";
import { useKeyedViewData } from "../../shared/useViewData";
import { loadingParts, loadReportParts, partsToDraw } from "./reportLoad";
import type { CategoryTotal, CourseTotal, Loadable, ReportParts } from "./reportLoad";
import { ReportTotalsList, type TotalLine } from "./ReportTotalsList";
import styles from "./ProfitLossReport.module.css";

function reportLoadFailure(error: unknown) {
  console.error("Financial analytics computational logic failure:", error);
}

function linesOf<Row>(part: Loadable<Row[]>, line: (row: Row, index: number) => TotalLine): Loadable<TotalLine[]> {
  return part.state === "ready" ? { state: "ready", value: part.value.map(line) } : part;
}

const categoryLine = (row: CategoryTotal, index: number): TotalLine => ({
  key: `${index}`,
  label: textOf(row.category),
  amount: formatRupees(numberOf(row.total_spent)),
});

// Students whose course was left empty are gathered under one name.
const courseLine = (row: CourseTotal, index: number): TotalLine => ({
  key: `${index}`,
  label: textOr(row.course, "Unmapped Batch"),
  amount: formatRupees(numberOf(row.total_collected)),
});

// The view "Financial Reports": for one calendar year, fees taken in against vouchers paid out,
// month by month, with the year's outflow by category and collections by course. It only reads.
// Each part is drawn as soon as it arrives, and every part is the chosen year's own.
export function ProfitLossReport() {
  // Read once, so the picker and the year it opens on can never disagree at midnight.
  const [openingYear] = useState(currentReportYear);
  const [years] = useState(() => reportYearsFor(openingYear));
  const [year, setYear] = useState(openingYear);

  const load = useCallback((db: DatabaseHandle, show: (parts: ReportParts) => boolean) => loadReportParts(year, reportQueries(db), show), [year]);
  const report = useKeyedViewData(year, load, loadingParts, reportLoadFailure);
  const parts = partsToDraw(report);

  return (
    <div className={`${styles.report} profit-loss-report`} data-report-year={year} data-loading={report.loading}>
      <Panel
        className={styles.header}
        title="📊 Profit & Loss Statements"
        lead={`Comparative local cash-flow mapping for ${InstituteProfile.instituteName}.`}
        actions={
          <label className={styles.yearPicker}>
            <span>Select Financial Year:</span>
            <FilterSelect name="report-year" value={year} options={years} onChange={setYear} />
          </label>
        }
      />
      <div className={styles.body}>
        <div className={`${styles.statement} report-statement`} data-state={parts.statement.state}>
          <Panel title="Monthly Visual Trend Ledger">
            <MonthlyTrendTable statement={parts.statement} />
          </Panel>
        </div>
        <div className={styles.side}>
          <div className="report-categories" data-state={parts.categories.state}>
            <Panel title="Expense Category Matrix">
              <ReportTotalsList part={linesOf(parts.categories, categoryLine)} emptyText="No outflows logged for this year window." tone="outflow" />
            </Panel>
          </div>
          <div className="report-courses" data-state={parts.courses.state}>
            <Panel title="Course Collections Share">
              <ReportTotalsList part={linesOf(parts.courses, courseLine)} emptyText="No core collections found for this year window." tone="inflow" />
            </Panel>
          </div>
        </div>
      </div>
    </div>
  );
}
