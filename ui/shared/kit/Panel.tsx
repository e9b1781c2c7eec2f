import type { ReactNode } from "react";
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
};

// The register shape: cards in a row, then a form panel and a list panel side by side, the
// list twice as wide, that stack when the window is narrow.
export function RegisterLayout({ cards, form, list }: RegisterLayoutProps) {
  return (
    <div className={styles.register}>
      {cards}
      <div className={styles.columns}>
        <div className={styles.formColumn} data-register-column="form">
          {form}
        </div>
        <div className={styles.listColumn} data-register-column="list">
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
