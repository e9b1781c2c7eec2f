import { Figure } from "../../shared/kit";
import type { Loadable } from "./reportLoad";
import styles from "./ProfitLossReport.module.css";

export type TotalLine = { key: string; label: string; amount: string };

type ReportTotalsListProps = {
  part: Loadable<TotalLine[]>;
  emptyText: string;
  tone: "outflow" | "inflow";
};

// One side panel's lines, a name at the left and its sum at the right. A failed load shows the
// empty text, as a year without figures would.
export function ReportTotalsList({ part, emptyText, tone }: ReportTotalsListProps) {
  if (part.state === "loading") return <p className={styles.sideNote}>Loading...</p>;
  const lines = part.state === "ready" ? part.value : [];
  if (lines.length === 0) return <p className={styles.sideNote}>{emptyText}</p>;
  return (
    <ul className={styles.totals}>
      {lines.map((line) => (
        <li key={line.key} className={styles.totalLine}>
          <span className={styles.totalLabel}>{line.label}</span>
          <Figure className={tone === "outflow" ? styles.expenses : styles.revenue}>{line.amount}</Figure>
        </li>
      ))}
    </ul>
  );
}
