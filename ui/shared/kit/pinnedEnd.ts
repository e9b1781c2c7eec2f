import { useLayoutEffect, useRef, useState, type CSSProperties, type RefObject } from "react";
import styles from "./DataTable.module.css";

// The columns at the end of a table's rows that hold the rows' controls, and where each one
// stands from the table's right edge. While a table is wider than its box (it cannot fit even
// with every cell wrapped between words) these columns stay pinned at the box's right edge and
// the others scroll under them, so every row's controls are in view at any sideways position.
export type PinnedEnd = { from: number; offsets: readonly number[] };

export const noPinnedEnd: PinnedEnd = { from: Infinity, offsets: [] };
const controlSelector = "button, select, input, textarea, a[href]";

function samePinnedEnd(a: PinnedEnd, b: PinnedEnd): boolean {
  return a.from === b.from && a.offsets.length === b.offsets.length && a.offsets.every((offset, index) => offset === b.offsets[index]);
}

// The trailing columns of which some drawn row holds a control, read from the drawn table
// with the width of each; nothing is pinned while the table fits its box.
export function measurePinnedEnd(table: HTMLTableElement, columnCount: number): PinnedEnd {
  const box = table.parentElement;
  if (!box || box.scrollWidth <= box.clientWidth + 1) return noPinnedEnd;
  const heads = table.tHead?.rows[0]?.cells;
  const rows = [...(table.tBodies[0]?.rows ?? [])].filter((row) => row.cells.length === columnCount);
  if (!heads || heads.length !== columnCount || rows.length === 0) return noPinnedEnd;
  let from = columnCount;
  while (from > 0 && rows.some((row) => row.cells[from - 1].querySelector(controlSelector))) from -= 1;
  // A table whose every column holds controls has nothing to scroll under them.
  if (from === columnCount || from === 0) return noPinnedEnd;
  const offsets: number[] = [];
  let right = 0;
  for (let index = columnCount - 1; index >= from; index -= 1) {
    offsets[index - from] = Math.round(right);
    right += heads[index].getBoundingClientRect().width;
  }
  return { from, offsets };
}

// Measures the table behind `tableRef` after every redraw and whenever it or its box changes
// size; a measure that finds the same pinning changes nothing. A table that also stacks columns
// decides that first (useStackedColumns before this hook), so that this measures it as drawn.
export function usePinnedEnd(tableRef: RefObject<HTMLTableElement | null>, columnCount: number): PinnedEnd {
  const [pinned, setPinned] = useState<PinnedEnd>(noPinnedEnd);
  const measureRef = useRef<() => void>(() => {});
  useLayoutEffect(() => {
    const table = tableRef.current;
    if (!table) return undefined;
    const measure = () => {
      const next = measurePinnedEnd(table, columnCount);
      setPinned((current) => (samePinnedEnd(current, next) ? current : next));
    };
    measureRef.current = measure;
    const resizes = new ResizeObserver(measure);
    resizes.observe(table);
    if (table.parentElement) resizes.observe(table.parentElement);
    return () => {
      measureRef.current = () => {};
      resizes.disconnect();
    };
  }, [tableRef, columnCount]);
  useLayoutEffect(() => {
    measureRef.current();
  });
  return pinned;
}

// The class and the place of a cell of column `index` under the pinning.
export function pinnedCell(pinned: PinnedEnd, index: number): { className: string; style: CSSProperties | undefined } {
  if (index < pinned.from) return { className: "", style: undefined };
  return {
    className: index === pinned.from ? `${styles.pinned} ${styles.firstPinned}` : styles.pinned,
    style: { right: pinned.offsets[index - pinned.from] },
  };
}
