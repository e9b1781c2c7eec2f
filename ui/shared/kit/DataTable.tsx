import type { CSSProperties, HTMLAttributes, Key, ReactNode } from "react";
import styles from "./DataTable.module.css";

export type Column<Row> = {
  header: ReactNode;
  cell(row: Row, index: number): ReactNode;
  align?: "left" | "right" | "center";
  // Kept on one line (figures, dates, action buttons); other cells wrap.
  nowrap?: boolean;
  // A fixed or least width such as "120px" or "30%".
  width?: string;
};

type DataTableProps<Row> = {
  columns: readonly Column<Row>[];
  rows: readonly Row[];
  rowKey(row: Row, index: number): Key;
  // The single line shown when there are no rows.
  emptyText: ReactNode;
  // Extra attributes per row, e.g. a data attribute naming the record.
  rowProps?(row: Row): HTMLAttributes<HTMLTableRowElement> & Record<`data-${string}`, string | number>;
  // Scrolls inside this height instead of growing the page (long lists).
  maxHeight?: string;
  // Lets long headers break between words, so a table of many columns fits a narrow panel.
  wrapHeaders?: boolean;
  className?: string;
};

function cellClass(column: Column<unknown>): string | undefined {
  const names = [column.align === "right" ? styles.right : "", column.align === "center" ? styles.center : "", column.nowrap ? styles.nowrap : ""];
  const joined = names.filter(Boolean).join(" ");
  return joined === "" ? undefined : joined;
}

// A list as a table: the columns say how each cell is drawn; an empty list shows one line.
export function DataTable<Row>({ columns, rows, rowKey, emptyText, rowProps, maxHeight, wrapHeaders = false, className }: DataTableProps<Row>) {
  const bounded = maxHeight !== undefined;
  const style: CSSProperties | undefined = bounded ? { maxHeight } : undefined;
  return (
    <div className={bounded ? `${styles.scroller} ${styles.bounded}` : styles.scroller} style={style}>
      <table className={[styles.table, wrapHeaders ? styles.wrapHeaders : "", className ?? ""].filter(Boolean).join(" ")}>
        <thead>
          <tr>
            {columns.map((column, index) => (
              <th key={index} className={cellClass(column as Column<unknown>)} style={column.width ? { width: column.width } : undefined}>
                {column.header}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={columns.length} className={styles.empty}>
                {emptyText}
              </td>
            </tr>
          ) : (
            rows.map((row, rowIndex) => (
              <tr key={rowKey(row, rowIndex)} {...rowProps?.(row)}>
                {columns.map((column, index) => (
                  <td key={index} className={cellClass(column as Column<unknown>)}>
                    {column.cell(row, rowIndex)}
                  </td>
                ))}
              </tr>
            ))
          )}
        </tbody>
      </table>
    </div>
  );
}
