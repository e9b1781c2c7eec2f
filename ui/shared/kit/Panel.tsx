import type { CSSProperties, ReactNode } from "react";
import styles from "./Panel.module.css";

type PanelProps = {
  title?: ReactNode;
  // A Font Awesome class drawn before the title, e.g. "fas fa-user-tie".
  icon?: string;
  lead?: ReactNode;
  // Drawn at the heading's right, wrapping below it when the panel is narrow.
  actions?: ReactNode;
  className?: string;
  children?: ReactNode;
};

// A white card with an optional heading and lead line: the unit every view is built of.
export function Panel({ title, icon, lead, actions, className, children }: PanelProps) {
  const hasHead = title !== undefined || lead !== undefined || actions !== undefined;
  return (
    <section className={className ? `${styles.panel} ${className}` : styles.panel}>
      {hasHead && (
        <div className={styles.head}>
          <div className={styles.heading}>
            {title !== undefined && (
              <h2 className={styles.title}>
                {icon && <i className={icon} />}
                {icon && " "}
                {title}
              </h2>
            )}
            {lead !== undefined && <p className={styles.lead}>{lead}</p>}
          </div>
          {actions !== undefined && <div className={styles.actions}>{actions}</div>}
        </div>
      )}
      {children}
    </section>
  );
}

type RegisterLayoutProps = {
  // The stat cards over the two columns; left out when the view has none.
  cards?: ReactNode;
  form: ReactNode;
  list: ReactNode;
  // The width in CSS pixels the list panel needs to show its rows of realistic length with
  // every column and control in view, its words whole.
  listWidth?: number;
};

// What a list panel of five or six columns of names, dates and figures and a row of controls
// needs when its cells wrap between words.
const defaultListWidth = 600;

// The register shape: cards in a row, then a form panel and a list panel side by side that
// stack when the page area is too narrow for the list to have the width it needs beside the
// form.
export function RegisterLayout({ cards, form, list, listWidth = defaultListWidth }: RegisterLayoutProps) {
  const needs = { "--list-width": `${listWidth}px` } as CSSProperties;
  return (
    <div className={styles.register}>
      {cards}
      <div className={styles.columns} style={needs}>
        <div className={styles.formColumn} data-register="form">
          {form}
        </div>
        <div className={styles.listColumn} data-register="list">
          {list}
        </div>
      </div>
    </div>
  );
}

// A row of search boxes and filters above a list; wraps when narrow.
export function ListToolbar({ children }: { children: ReactNode }) {
  return <div className={styles.toolbar}>{children}</div>;
}
