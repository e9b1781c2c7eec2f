import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import styles from "./DataTable.module.css";

// A table too wide for its box with its columns side by side stands some of them one above the
// other instead: each column that stacks goes under the column before it, in the same cell, and
// its header under that column's header, so a row's order and texts stay those of the columns
// and no cell scrolls out of view. The cells of a run stay cells of their own in the page; drawn
// as blocks, they are put in one cell of the table together.

export type StackPlace = {
  // In a run of columns one above the other (its first column included).
  stacked: boolean;
  first: boolean;
  last: boolean;
};

const alone: StackPlace = { stacked: false, first: false, last: false };

// Where each column stands, from whether each one goes under the column before it: a run is a
// column followed by the columns that stack under it. The first column has none to go under.
export function stackPlaces(stacks: readonly boolean[]): StackPlace[] {
  return stacks.map((_, index) => {
    const under = index > 0 && stacks[index];
    const carries = index + 1 < stacks.length && stacks[index + 1];
    if (!under && !carries) return alone;
    return { stacked: true, first: !under, last: !carries };
  });
}

// The class of a cell (header or row) at a place; empty for a column that stands alone.
export function stackClass(place: StackPlace): string {
  if (!place.stacked) return "";
  return [styles.stack, place.first ? styles.stackFirst : "", place.last ? styles.stackLast : ""].filter(Boolean).join(" ");
}

// The attribute the table carries while its runs stand one above the other.
export const stackedAttribute = "data-stacked";

// Whether the table's columns side by side are wider than its box. A stacked table is drawn side
// by side for the measure and put back before anything is painted.
export function overflowsSideBySide(table: HTMLTableElement): boolean {
  const box = table.parentElement;
  if (!box) return false;
  const stacked = table.hasAttribute(stackedAttribute);
  if (stacked) table.removeAttribute(stackedAttribute);
  const overflows = box.scrollWidth > box.clientWidth + 1;
  if (stacked) table.setAttribute(stackedAttribute, "");
  return overflows;
}

// How long a stacked table whose rows changed waits before it measures whether its columns fit
// side by side again: the measure lays the whole table out twice, which in a list filtered as
// someone types would cost every keystroke's frame that much more.
const restackPauseMs = 500;

// Whether the table behind `tableRef` (a table with runs to stack, `stacks`) must stack them:
// measured at once whenever its box changes width, so a wider window puts the columns side by
// side again, and whenever a table side by side changes size. A stacked table changes size as
// its rows change, and those rows may fit side by side: it is measured once its rows have stood
// still for restackPauseMs. After a redraw only a table side by side is measured again (one
// width read), since new rows may need more room.
export function useStackedColumns(tableRef: RefObject<HTMLTableElement | null>, stacks: boolean): boolean {
  const [stacked, setStacked] = useState(false);
  const afterRedrawRef = useRef<() => void>(() => {});
  useLayoutEffect(() => {
    const table = tableRef.current;
    const box = table?.parentElement;
    if (!stacks || !table || !box) {
      setStacked(false);
      return undefined;
    }
    const measure = () => setStacked(overflowsSideBySide(table));
    let boxWidth = box.getBoundingClientRect().width;
    let pause = 0;
    const onResize = () => {
      const width = box.getBoundingClientRect().width;
      const boxResized = Math.abs(width - boxWidth) > 0.5;
      boxWidth = width;
      window.clearTimeout(pause);
      if (boxResized || !table.hasAttribute(stackedAttribute)) measure();
      else pause = window.setTimeout(measure, restackPauseMs);
    };
    // Put on the table at once, not only at the redraw it asks for, so that what measures the
    // table after this (its pinned columns, its rows' height) measures it stacked.
    afterRedrawRef.current = () => {
      if (table.hasAttribute(stackedAttribute) || !overflowsSideBySide(table)) return;
      table.setAttribute(stackedAttribute, "");
      setStacked(true);
    };
    const resizes = new ResizeObserver(onResize);
    resizes.observe(table);
    resizes.observe(box);
    return () => {
      afterRedrawRef.current = () => {};
      window.clearTimeout(pause);
      resizes.disconnect();
    };
  }, [tableRef, stacks]);
  useLayoutEffect(() => {
    afterRedrawRef.current();
  });
  return stacked;
}
