import type { ReactNode } from "react";
import styles from "./StatCard.module.css";

export type Tone = "plain" | "blue" | "green" | "red" | "amber" | "purple";

type StatCardProps = {
  label: ReactNode;
  value: ReactNode;
  // The figure's colour and the card's accent.
  tone?: Tone;
  note?: ReactNode;
};

// One figure over all rows of a view, with its caption.
export function StatCard({ label, value, tone = "plain", note }: StatCardProps) {
  return (
    <div className={`${styles.card} ${styles[tone]}`} data-stat-card="">
      <div className={styles.label}>{label}</div>
      <div className={styles.value} data-stat-value="">
        {value}
      </div>
      {note !== undefined && <div className={styles.note}>{note}</div>}
    </div>
  );
}

// Cards in a row that wraps as the window narrows.
export function StatGrid({ children }: { children: ReactNode }) {
  return <div className={styles.grid}>{children}</div>;
}
