import { useLayoutEffect, useRef, useState, type RefObject } from "react";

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

// Follows the scrolling of the area around `bodyRef` and tells which rows to draw. Drawing
// every row of a long list made the page wait seconds for the layout of rows nobody sees.
export function useVisibleRows(
  bodyRef: RefObject<HTMLElement | null>,
  count: number,
  rowHeight: number,
  overscan: number,
  firstDraw: number,
): RowRange {
  const [range, setRange] = useState<RowRange>({ start: 0, end: firstDraw });
  const measureRef = useRef<() => void>(() => {});

  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return undefined;
    let frame = 0;
    const measure = () => {
      const view = visibleBounds(body);
      const next = visibleRowRange({
        bodyTop: body.getBoundingClientRect().top,
        viewTop: view.top,
        viewBottom: view.bottom,
        rowHeight,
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
  }, [bodyRef, rowHeight, overscan]);

  // After every redraw the list may stand elsewhere; a measure that finds the same range
  // changes nothing.
  useLayoutEffect(() => {
    measureRef.current();
  });

  return clampRange(range, count);
}
