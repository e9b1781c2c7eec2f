import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { stackedAttribute } from "./stackedColumns";

export type RowRange = { start: number; end: number };

export type RowWindow = {
  // Where the list's first row starts and where the visible area begins and ends, in the same
  // coordinates (the window's, as getBoundingClientRect gives them).
  bodyTop: number;
  viewTop: number;
  viewBottom: number;
  rowHeight: number;
  overscan: number;
};

// The row places of a list of equal-height rows that are on screen, with `overscan` places
// more on either side so that scrolling finds them drawn already. It does not depend on how
// many rows there are, so a list that grows or shrinks under a still view needs no new
// measure; the caller cuts the range to the rows it has (clampRange).
export function visibleRowRange({ bodyTop, viewTop, viewBottom, rowHeight, overscan }: RowWindow): RowRange {
  const first = Math.floor((viewTop - bodyTop) / rowHeight) - overscan;
  const last = Math.ceil((viewBottom - bodyTop) / rowHeight) + overscan;
  const start = Math.max(first, 0);
  return { start, end: Math.max(last, start) };
}

export function clampRange(range: RowRange, count: number): RowRange {
  const start = Math.min(range.start, count);
  return { start, end: Math.min(Math.max(range.end, start), count) };
}

// The part of the window in which the element can be seen: the window itself, cut by every
// ancestor that clips its content (a scrolling area among them).
function visibleBounds(element: Element): { top: number; bottom: number } {
  let top = 0;
  let bottom = window.innerHeight;
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    if (getComputedStyle(parent).overflowY === "visible") continue;
    const rect = parent.getBoundingClientRect();
    top = Math.max(top, rect.top);
    bottom = Math.min(bottom, rect.bottom);
  }
  return { top, bottom: Math.max(top, bottom) };
}

// The height every row of a windowed list is given: the least height of a row, or the tallest
// row drawn now when one needs more for the lines of its cells (a long name wrapped between its
// words). Rows that stand in no window are measured as they are drawn; the spacers are left out.
// The height is a whole number of pixels at least as tall as every drawn row, so that every row,
// given it, is exactly that tall: rows a fraction taller than the spacers count them would
// add up to hundreds of pixels over a long list, and its end would never be drawn. A row given
// a whole height measures that height (a measure's rounding noise is ignored), so a measure of
// rows already given the height finds the same height again.
export function rowHeightFor(leastHeight: number, drawnHeights: readonly number[]): number {
  return Math.max(leastHeight, ...drawnHeights.map((height) => Math.ceil(height - 0.01)));
}

export type VisibleRows = RowRange & {
  // The height to give every row and to count the spacers in.
  rowHeight: number;
};

// Follows the scrolling of the area around `bodyRef` and tells which rows to draw. Drawing
// every row of a long list made the page wait seconds for the layout of rows nobody sees.
// Every row has one height, so the rows off screen are stood in for by spacers of that height
// times their count: `leastRowHeight` at first, more once a drawn row needs more lines. Each
// drawn row of the body other than a spacer (`data-spacer`) is measured after each redraw and
// when the list's box changes width, which measures again from the least height. Before the
// first measure it draws as many rows as the window could show at the least height: every row
// more is laid out for nothing, and every row fewer is drawn in a second pass.
export function useVisibleRows(bodyRef: RefObject<HTMLElement | null>, count: number, leastRowHeight: number, overscan: number): VisibleRows {
  const [range, setRange] = useState<RowRange>(() => ({ start: 0, end: Math.ceil(window.innerHeight / leastRowHeight) + overscan }));
  const [rowHeight, setRowHeight] = useState(leastRowHeight);
  const measureRef = useRef<() => void>(() => {});
  const heightRef = useRef(leastRowHeight);
  heightRef.current = rowHeight;
  const countRef = useRef(count);
  countRef.current = count;

  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return undefined;
    let frame = 0;
    // The width of the box the list stands in, not of the list: a table wider than its box is
    // as wide as the rows drawn need, and that changes with every scroll.
    const table = body.closest("table");
    const box = table?.parentElement ?? body;
    let width = box.getBoundingClientRect().width;
    // A table that stops stacking some columns under others has rows that may need less height.
    let stacked = table?.hasAttribute(stackedAttribute) ?? false;
    const drawnHeights = () =>
      [...body.children]
        .filter((row) => !(row as HTMLElement).dataset.spacer)
        .map((row) => row.getBoundingClientRect().height);
    // The height first, then the rows to draw at that height: a list whose rows turn out taller
    // than the height it was drawn with is drawn again once, not once for the height and again
    // for the rows.
    const measure = () => {
      // An empty list has no rows to measure, and the line that stands in their place moves the
      // table's head and so the range for nothing: the list that comes back would be drawn twice.
      if (countRef.current === 0) return;
      const nextWidth = box.getBoundingClientRect().width;
      const nextStacked = table?.hasAttribute(stackedAttribute) ?? false;
      // Rows are drawn at least as tall as the height given them: only a change of the box's
      // width, or columns that stop stacking, can let them need less, so that starts from the
      // least height again.
      const floor = Math.abs(nextWidth - width) > 0.5 || (stacked && !nextStacked) ? leastRowHeight : heightRef.current;
      width = nextWidth;
      stacked = nextStacked;
      const height = floor === heightRef.current ? rowHeightFor(floor, drawnHeights()) : floor;
      if (height !== heightRef.current) {
        heightRef.current = height;
        setRowHeight(height);
      }
      const view = visibleBounds(body);
      const next = visibleRowRange({
        bodyTop: body.getBoundingClientRect().top,
        viewTop: view.top,
        viewBottom: view.bottom,
        rowHeight: height,
        overscan,
      });
      setRange((current) => (current.start === next.start && current.end === next.end ? current : next));
    };
    const schedule = () => {
      if (frame === 0)
        frame = requestAnimationFrame(() => {
          frame = 0;
          measure();
        });
    };
    measureRef.current = measure;
    // Scroll events do not bubble; caught on the way down they tell of any scrolling area.
    document.addEventListener("scroll", schedule, { capture: true, passive: true });
    window.addEventListener("resize", schedule);
    // Anything above the list that changes size (a wrapping tool bar, a late font) moves it.
    const resizes = new ResizeObserver(schedule);
    for (let element: Element | null = body; element; element = element.parentElement) resizes.observe(element);
    return () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      measureRef.current = () => {};
      resizes.disconnect();
      document.removeEventListener("scroll", schedule, { capture: true });
      window.removeEventListener("resize", schedule);
    };
  }, [bodyRef, leastRowHeight, overscan]);

  // After every redraw the list may stand elsewhere and its rows may need other heights; a
  // measure that finds the same range and height changes nothing.
  useLayoutEffect(() => {
    measureRef.current();
  });

  return { ...clampRange(range, count), rowHeight };
}
