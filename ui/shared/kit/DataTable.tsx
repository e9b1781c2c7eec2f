import { useRef, type CSSProperties, type HTMLAttributes, type Key, type ReactNode } from "react";
import styles from "./DataTable.module.css";
import { pinnedCell, usePinnedEnd } from "./pinnedEnd";
import { stackClass, stackPlaces, stackedAttribute, useStackedColumns, type StackPlace } from "./stackedColumns";

export type Column<Row> = {
  header: ReactNode;
  cell(row: Row, index: number): ReactNode;
  align?: "left" | "right" | "center";
  // Kept on one line while the table has room (figures, dates, action buttons); in a narrow
  // table such a cell wraps at its spaces too. Other cells always wrap at spaces, never inside
  // a word.
  nowrap?: boolean;
  // A fixed or least width such as "120px" or "30%".
  width?: string;
  // In a box too narrow for every column side by side, this column's cells stand under those
  // of the column before it, in one cell, and its header under that column's header.
  stacks?: boolean;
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
  // Sets the headers on the cells' bottom line, for headers of several words over narrow cells.
  wrapHeaders?: boolean;
  className?: string;
};

function cellClass(column: Column<unknown>, pinnedClass: string, place: StackPlace): string | undefined {
  const names = [
    column.align === "right" ? styles.right : "",
    column.align === "center" ? styles.center : "",
    column.nowrap ? styles.nowrap : "",
    pinnedClass,
    stackClass(place),
  ];
  const joined = names.filter(Boolean).join(" ");
  return joined === "" ? undefined : joined;
}

// A list as a table: the columns say how each cell is drawn; an empty list shows one line.
// Cells wrap between words only. A table wider than its box stands the columns that stack under
// the ones before them; one that is still wider scrolls sideways inside its box, and the trailing
// columns of controls stay pinned at its right edge meanwhile.
export function DataTable<Row>({ columns, rows, rowKey, emptyText, rowProps, maxHeight, wrapHeaders = false, className }: DataTableProps<Row>) {
  const bounded = maxHeight !== undefined;
  const style: CSSProperties | undefined = bounded ? { maxHeight } : undefined;
  const tableRef = useRef<HTMLTableElement>(null);
  const places = stackPlaces(columns.map((column) => column.stacks === true));
  const stacked = useStackedColumns(tableRef, places.some((at) => at.stacked));
  const pinned = usePinnedEnd(tableRef, columns.length);
  const place = (index: number): { className: string | undefined; style: CSSProperties | undefined } => {
    const cell = pinnedCell(pinned, index);
    return { className: cellClass(columns[index] as Column<unknown>, cell.className, places[index]), style: cell.style };
  };
  const stackedProps = stacked ? { [stackedAttribute]: "" } : {};
  return (
    <div className={bounded ? `${styles.scroller} ${styles.bounded}` : styles.scroller} style={style}>
      <table
        ref={tableRef}
        className={[styles.table, wrapHeaders ? styles.wrapHeaders : "", className ?? ""].filter(Boolean).join(" ")}
        {...stackedProps}
      >
        <thead>
          <tr>
            {columns.map((column, index) => {
              const { className: headClass, style: headStyle } = place(index);
              return (
                <th key={index} className={headClass} style={column.width ? { ...headStyle, width: column.width } : headStyle}>
                  {column.header}
                </th>
              );
            })}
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
                {columns.map((column, index) => {
                  const { className: cellClassName, style: cellStyle } = place(index);
                  return (
                    <td key={index} className={cellClassName} style={cellStyle}>
                      {column.cell(row, rowIndex)}
                    </td>
                  );
                })}
              </tr>
            ))
          )}
        </tbody>
      </table>
    </div>
  );
}
