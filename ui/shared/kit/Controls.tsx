import { useState } from "react";
import type { CSSProperties, ReactNode } from "react";
import type { Tone } from "./StatCard";
import type { SelectOption } from "./Form";
import { textLimits } from "../fieldChecks";
import styles from "./Controls.module.css";

// The buttons at the end of a list row, kept on one line.
export function RowActions({ children }: { children: ReactNode }) {
  return <div className={styles.rowActions}>{children}</div>;
}

type IconButtonProps = {
  icon: string;
  // Said by screen readers and shown as the tooltip.
  label: string;
  onClick(): void;
  tone?: Tone;
  disabled?: boolean;
  children?: ReactNode;
};

export function IconButton({ icon, label, onClick, tone = "blue", disabled = false, children }: IconButtonProps) {
  return (
    <button
      type="button"
      className={`${styles.iconButton} ${styles[tone]}`}
      title={label}
      aria-label={label}
      onClick={onClick}
      disabled={disabled}
    >
      <i className={icon} />
      {children}
    </button>
  );
}

type FigureProps = { children: ReactNode; className?: string };

// A sum of money with its sign, a date or a count: read as one word, so it is never broken
// between its parts ("-" on one line and "₹14,928.5" on the next, "24-Dec-" over "2026"),
// whatever the width of the cell around it. The cell wraps around it, at its spaces.
export function Figure({ children, className }: FigureProps) {
  return <span className={className ? `figure ${styles.figure} ${className}` : `figure ${styles.figure}`}>{children}</span>;
}

type BadgeProps = {
  children: ReactNode;
  tone?: Tone;
  // Exact colours where a view's own rule names them; they take the place of the tone. A
  // border colour draws a thin outline in it.
  colours?: { background: string; color: string; border?: string };
};

export function Badge({ children, tone = "plain", colours }: BadgeProps) {
  const style: CSSProperties | undefined = colours
    ? { background: colours.background, color: colours.color, border: colours.border ? `1px solid ${colours.border}` : undefined }
    : undefined;
  return (
    <span className={`badge ${styles.badge} ${styles[tone]}`} style={style}>
      {children}
    </span>
  );
}

type SearchInputProps = {
  id?: string;
  value: string;
  onChange(value: string): void;
  placeholder: string;
  name?: string;
};

export function SearchInput({ id, value, onChange, placeholder, name = "search" }: SearchInputProps) {
  return (
    <div className={styles.search}>
      <i className="fas fa-search" />
      <input id={id} type="search" name={name} maxLength={textLimits.shortText} value={value} placeholder={placeholder} onChange={(event) => onChange(event.target.value)} />
    </div>
  );
}

type FilterSelectProps = {
  id?: string;
  value: string;
  onChange(value: string): void;
  options: readonly SelectOption[];
  name?: string;
  label?: string;
};

// A list filter beside the search box.
export function FilterSelect({ id, value, onChange, options, name = "filter", label }: FilterSelectProps) {
  return (
    <select id={id} className={styles.filter} name={name} aria-label={label} value={value} onChange={(event) => onChange(event.target.value)}>
      {options.map((option) => {
        const { value: optionValue, label: text } = typeof option === "string" ? { value: option, label: option } : option;
        return (
          <option key={optionValue} value={optionValue}>
            {text}
          </option>
        );
      })}
    </select>
  );
}

type StatusSelectProps = {
  value: string;
  options: readonly SelectOption[];
  // Writes the new value; the select stays disabled until it has answered.
  onChange(next: string): Promise<void>;
  label: string;
  name?: string;
  // A view's own colours for the chosen status; without a background the select stays white.
  colours?: { background?: string; color: string };
};

// A status chosen inside a list row and written at once: one write at a time per row.
export function StatusSelect({ value, options, onChange, label, name = "status", colours }: StatusSelectProps) {
  const [writing, setWriting] = useState(false);
  const style: CSSProperties | undefined = colours ? { ...(colours.background && { background: colours.background }), color: colours.color } : undefined;
  return (
    <select
      className={styles.inlineSelect}
      name={name}
      aria-label={label}
      value={value}
      disabled={writing}
      style={style}
      onChange={async (event) => {
        setWriting(true);
        try {
          await onChange(event.target.value);
        } finally {
          setWriting(false);
        }
      }}
    >
      {options.map((option) => {
        const { value: optionValue, label: text } = typeof option === "string" ? { value: option, label: option } : option;
        return (
          <option key={optionValue} value={optionValue}>
            {text}
          </option>
        );
      })}
    </select>
  );
}
