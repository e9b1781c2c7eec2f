import { useEffect, useState } from "react";
import { openDatabase } from "../../shared/database";
import { formatRupees } from "../../shared/format";
import { FilterSelect, Panel } from "../../shared/kit";
import { InstituteProfile } from "../../shared/pageSettings";
import { numberOf, textOf, textOr } from "../../shared/values";
import { MonthlyTrendTable } from "./MonthlyTrendTable";
import { reportQueries } from "./profitLossData";
import { currentReportYear, reportYearsFor } from "./profitLossRules";
import { applyReportChange, loadingParts, loadReport, partsFor } from "./reportLoad";
import type { CategoryTotal, CourseTotal, Loadable, ReportState } from "./reportLoad";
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
//
// It loads in steps of its own rather than through the shared data hook: each part is drawn as
// soon as it arrives, and every answer is tied to the year it was asked for.
export function ProfitLossReport() {
  // Read once, so the picker and the year it opens on can never disagree at midnight.
  const [openingYear] = useState(currentReportYear);
  const [years] = useState(() => reportYearsFor(openingYear));
  const [year, setYear] = useState(openingYear);
  const [report, setReport] = useState<ReportState>(() => ({ year, parts: loadingParts }));

  useEffect(() => {
    // This load's token: cleared when another year is chosen or the view goes, so its late
    // answers are dropped.
    let current = true;
    void loadReport({
      year,
      open: async () => reportQueries(await openDatabase()),
      isCurrent: () => current,
      publish: (change) => setReport((state) => applyReportChange(state, year, change)),
      onFailure: reportLoadFailure,
    });
    return () => {
      current = false;
    };
  }, [year]);

  const parts = partsFor(report, year);

  return (
    <div className={`${styles.report} profit-loss-report`} data-report-year={year}>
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
