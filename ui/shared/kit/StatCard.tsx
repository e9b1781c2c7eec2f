import type { CSSProperties, ReactNode } from "react";
import { useFittedFontSize } from "./fitText";
import styles from "./StatCard.module.css";

export type Tone = "plain" | "blue" | "green" | "red" | "amber" | "purple";

type StatCardProps = {
  label: ReactNode;
  value: ReactNode;
  // The figure's colour and the card's accent.
  tone?: Tone;
  // Exact colours where a view's own rule names them: the left edge and the figure. They take
  // the place of the tone's.
  colours?: { accent: string; value: string };
  note?: ReactNode;
};

// One figure over all rows of a view, with its caption.
export function StatCard({ label, value, tone = "plain", colours, note }: StatCardProps) {
  const cardStyle: CSSProperties | undefined = colours ? { borderLeftColor: colours.accent } : undefined;
  const valueStyle: CSSProperties | undefined = colours ? { color: colours.value } : undefined;
  const figure = useFittedFontSize<HTMLDivElement>(28, figureText(value));
  return (
    <div className={`${styles.card} ${styles[tone]}`} style={cardStyle} data-stat-card="">
      <div className={styles.label}>{label}</div>
      <div ref={figure} className={styles.value} style={valueStyle} data-stat-value="">
        {value}
      </div>
      {note !== undefined && <div className={styles.note}>{note}</div>}
    </div>
  );
}

// What a figure reads, to measure it again when it changes.
function figureText(value: ReactNode): string {
  if (typeof value === "string" || typeof value === "number") return String(value);
  if (Array.isArray(value)) return value.map(figureText).join("");
  return "";
}

// Cards in a row that wraps as the window narrows.
export function StatGrid({ children }: { children: ReactNode }) {
  return <div className={styles.grid}>{children}</div>;
}
