import { useMemo, useRef, type CSSProperties, type HTMLAttributes, type Key, type ReactNode } from "react";
import styles from "./DataTable.module.css";
import { pinnedPlaces, stackBelowClass, stackClass, stackPlaces, type PinnedPlace, type StackPlace, type StackWidth } from "./tableColumns";
import { useVisibleRows } from "./visibleRows";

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
  // In a box narrower than the table's `stackBelow`, this column's cells stand under those of
  // the column before it, in one cell, and its header under that column's header.
  stacks?: boolean;
  // A column of the row's controls at the end of the row, at least this many pixels wide (its
  // padding included): it stays at the box's right edge while the rest of a table wider than its
  // box scrolls under it. In a run of such columns, each but the first must be exactly this wide
  // (its content no wider), since the columns before it stand that far from the edge.
  pinned?: number;
};

type DataTableProps<Row> = {
  columns: readonly Column<Row>[];
  rows: readonly Row[];
  rowKey(row: Row, index: number): Key;
  // The single line shown when there are no rows.
  emptyText: ReactNode;
  // Extra attributes per row, e.g. a data attribute naming the record.
  rowProps?(row: Row): HTMLAttributes<HTMLTableRowElement> & Record<`data-${string}`, string | number>;
  // The box width under which the stacking columns stand under the ones before them.
  stackBelow?: StackWidth;
  // Scrolls inside this height instead of growing the page.
  maxHeight?: string;
  // Sets the headers on the cells' bottom line, for headers of several words over narrow cells.
  wrapHeaders?: boolean;
  className?: string;
};

// A row of plain text is about this tall; a row never drawn is counted at the mean of those drawn.
const leastRowHeight = 41;
const overscanRows = 6;

function cellClass(column: Column<unknown>, pinned: PinnedPlace | undefined, place: StackPlace): string | undefined {
  const names = [
    column.align === "right" ? styles.right : "",
    column.align === "center" ? styles.center : "",
    column.nowrap ? styles.nowrap : "",
    pinned ? pinned.className : "",
    stackClass(place),
  ];
  const joined = names.filter(Boolean).join(" ");
  return joined === "" ? undefined : joined;
}

function Spacer({ height, columnCount }: { height: number; columnCount: number }) {
  if (height <= 0) return null;
  return (
    <tr className={styles.spacer} data-spacer="true" aria-hidden="true" style={{ height }}>
      <td colSpan={columnCount} />
    </tr>
  );
}

// A list as a table: the columns say how each cell is drawn; an empty list shows one line. Only
// the rows near the screen are drawn, each as tall as its cells need. Cells wrap between words
// only. In a box narrower than `stackBelow` the stacking columns stand under the ones before them;
// a table still wider than its box scrolls sideways inside it, its pinned columns of controls
// staying at the box's right edge.
export function DataTable<Row>({ columns, rows, rowKey, emptyText, rowProps, stackBelow, maxHeight, wrapHeaders = false, className }: DataTableProps<Row>) {
  const bounded = maxHeight !== undefined;
  const style: CSSProperties | undefined = bounded ? { maxHeight } : undefined;
  const places = stackPlaces(columns.map((column) => column.stacks === true));
  const pinned = pinnedPlaces(columns.map((column) => column.pinned));
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  // The keys follow the rows: a view passes its key function anew at every drawing, always the same.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const keys = useMemo(() => rows.map(rowKey), [rows]);
  const { start, end, before, after } = useVisibleRows(bodyRef, keys, leastRowHeight, overscanRows);
  const cell = (index: number, extra?: CSSProperties) => {
    const at = pinned[index];
    const width = columns[index].pinned !== undefined ? `${columns[index].pinned}px` : columns[index].width;
    const cellStyle = at || width || extra ? { ...at?.style, ...(width ? { width, minWidth: width } : undefined), ...extra } : undefined;
    return { className: cellClass(columns[index] as Column<unknown>, at, places[index]), style: cellStyle };
  };
  const tableClass = [styles.table, wrapHeaders ? styles.wrapHeaders : "", stackBelow ? stackBelowClass(stackBelow) : "", className ?? ""];
  return (
    <div className={bounded ? `${styles.scroller} ${styles.bounded}` : styles.scroller} style={style}>
      <table className={tableClass.filter(Boolean).join(" ")} data-row-count={rows.length}>
        <thead>
          <tr>
            {columns.map((column, index) => (
              <th key={index} {...cell(index)}>
                {column.header}
              </th>
            ))}
          </tr>
        </thead>
        <tbody ref={bodyRef}>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={columns.length} className={styles.empty}>
                {emptyText}
              </td>
            </tr>
          ) : (
            <>
              <Spacer height={before} columnCount={columns.length} />
              {rows.slice(start, end).map((row, offset) => (
                <tr key={keys[start + offset]} {...rowProps?.(row)}>
                  {columns.map((column, index) => (
                    <td key={index} {...cell(index)}>
                      {column.cell(row, start + offset)}
                    </td>
                  ))}
                </tr>
              ))}
              <Spacer height={after} columnCount={columns.length} />
            </>
          )}
        </tbody>
      </table>
    </div>
  );
}
