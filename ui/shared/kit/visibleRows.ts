import { useLayoutEffect, useMemo, useRef, useState, type Key, type RefObject } from "react";
import { anchorRow, estimatedRowHeight, rowOffsets, rowsInView, type ListView, type RowRange } from "./rowWindow";

export type VisibleRows = RowRange & {
  // The heights of the spacers that stand for the rows above the drawn ones and below them.
  before: number;
  after: number;
};

// The ancestors that cut what of the list can be seen (a scrolling area among them), and the one
// that scrolls it: the page's own scrolling element when no ancestor scrolls.
function clippingAncestors(element: Element): { clips: Element[]; scroller: Element } {
  const clips: Element[] = [];
  let scroller: Element | null = null;
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const overflow = getComputedStyle(parent).overflowY;
    if (overflow === "visible") continue;
    clips.push(parent);
    if (!scroller && (overflow === "auto" || overflow === "scroll")) scroller = parent;
  }
  return { clips, scroller: scroller ?? document.scrollingElement ?? document.documentElement };
}

function sameRange(a: RowRange, b: RowRange): boolean {
  return a.start === b.start && a.end === b.end;
}

// Which rows of the list whose body is `bodyRef` to draw: those near the screen. Drawing every row
// of a long list made the page wait seconds for the layout of rows nobody sees. The body holds the
// drawn rows, one element each in the order of `keys` from `start`, between two spacers marked
// `data-spacer`. Each drawn row is watched for its height, which is kept by its key; where the
// list stands is read when something scrolls or changes size, never after a redraw. While rows
// above the view take their measured heights, the view is scrolled by as much, so that what it
// shows stays put (and a view scrolled to the list's end stays at the end).
export function useVisibleRows(bodyRef: RefObject<HTMLElement | null>, keys: readonly Key[], leastRowHeight: number, overscan: number): VisibleRows {
  const heightsRef = useRef(new Map<Key, number>());
  const viewRef = useRef<ListView>({ top: 0, bottom: window.innerHeight });
  const [version, setVersion] = useState(0);
  const offsets = useMemo(
    () => rowOffsets(keys, heightsRef.current, estimatedRowHeight(heightsRef.current, leastRowHeight)),
    // The heights are kept in a map that `version` counts the changes of.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [keys, version, leastRowHeight],
  );
  const range = rowsInView(offsets, viewRef.current, overscan);

  // What the observers read of the latest drawing.
  const drawnRef = useRef({ keys, offsets, range });
  drawnRef.current = { keys, offsets, range };
  // The scroll still owed, at the next drawing, for the anchor's move that the spacers make.
  const owedRef = useRef<{ keys: readonly Key[]; anchorBefore: number; anchor: number } | null>(null);
  const watchRef = useRef<(body: HTMLElement) => void>(() => {});
  const scrollByRef = useRef<(pixels: number) => void>(() => {});

  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return undefined;
    const { clips, scroller } = clippingAncestors(body);
    scrollByRef.current = (pixels) => {
      if (Math.abs(pixels) > 0.5) scroller.scrollBy(0, pixels);
    };
    const readView = () => {
      const bodyTop = body.getBoundingClientRect().top;
      let top = 0;
      let bottom = window.innerHeight;
      for (const clip of clips) {
        const rect = clip.getBoundingClientRect();
        top = Math.max(top, rect.top);
        bottom = Math.min(bottom, rect.bottom);
      }
      viewRef.current = { top: top - bodyTop, bottom: Math.max(top, bottom) - bodyTop };
      const { offsets: drawnOffsets, range: drawnRange } = drawnRef.current;
      if (!sameRange(rowsInView(drawnOffsets, viewRef.current, overscan), drawnRange)) setVersion((count) => count + 1);
    };

    // The rows' heights: a drawn row keeps its key, and its place is that of the latest drawing.
    const places = new Map<Element, { key: Key; index: number }>();
    const rows = new ResizeObserver((entries) => {
      const { keys: drawnKeys, offsets: before } = drawnRef.current;
      const heights = heightsRef.current;
      const anchor = anchorRow(before, viewRef.current);
      let changed = false;
      let movedAnchor = 0;
      for (const entry of entries) {
        const place = places.get(entry.target);
        if (!place || !entry.target.isConnected) continue;
        const height = entry.target.getBoundingClientRect().height;
        const was = before[place.index + 1] - before[place.index];
        if (height === 0 || Math.abs(height - was) < 0.5) {
          if (height !== 0) heights.set(place.key, was);
          continue;
        }
        heights.set(place.key, height);
        changed = true;
        if (place.index < anchor) movedAnchor += height - was;
      }
      if (!changed) return;
      // The drawn rows have moved the anchor already: scroll by as much before this frame is
      // painted, and by what the spacers will move it once they are drawn with the new heights.
      scrollByRef.current(movedAnchor);
      owedRef.current = { keys: drawnKeys, anchorBefore: before[anchor] + movedAnchor, anchor };
      setVersion((count) => count + 1);
    });
    watchRef.current = (drawnBody) => {
      const { keys: drawnKeys, range: drawnRange } = drawnRef.current;
      const drawn = new Map<Element, { key: Key; index: number }>();
      let index = drawnRange.start;
      for (const child of drawnBody.children) {
        if (child.hasAttribute("data-spacer") || index >= drawnRange.end) continue;
        drawn.set(child, { key: drawnKeys[index], index });
        index += 1;
      }
      for (const [element, place] of [...places]) {
        if (drawn.get(element)?.key === place.key) continue;
        rows.unobserve(element);
        places.delete(element);
      }
      for (const [element, place] of drawn) {
        const known = places.has(element);
        places.set(element, place);
        if (!known) rows.observe(element);
      }
    };

    // Where the list stands: anything around it that scrolls or changes size moves it. A change of
    // the list's width changes the height its rows need: only the rows drawn keep theirs, being
    // measured again as they change.
    let width = -1;
    const boxes = new ResizeObserver(() => {
      const nextWidth = body.getBoundingClientRect().width;
      if (width >= 0 && Math.abs(nextWidth - width) > 0.5) {
        const drawnKeys = new Set([...places.values()].map((place) => place.key));
        for (const key of [...heightsRef.current.keys()]) if (!drawnKeys.has(key)) heightsRef.current.delete(key);
        setVersion((count) => count + 1);
      }
      width = nextWidth;
      readView();
    });
    for (let element: Element | null = body; element; element = element.parentElement) boxes.observe(element);
    // Scroll events do not bubble; caught on the way down they tell of any scrolling area.
    document.addEventListener("scroll", readView, { capture: true, passive: true });
    window.addEventListener("resize", readView);
    return () => {
      watchRef.current = () => {};
      scrollByRef.current = () => {};
      rows.disconnect();
      boxes.disconnect();
      document.removeEventListener("scroll", readView, { capture: true });
      window.removeEventListener("resize", readView);
    };
  }, [bodyRef, overscan]);

  // After each drawing: watch the rows now drawn (no layout is read), and scroll by what the new
  // spacers moved the anchor, when the rows are still those it was measured among.
  useLayoutEffect(() => {
    if (bodyRef.current) watchRef.current(bodyRef.current);
    const owed = owedRef.current;
    if (!owed) return;
    owedRef.current = null;
    if (owed.keys === keys) scrollByRef.current(offsets[owed.anchor] - owed.anchorBefore);
  });

  return { ...range, before: offsets[range.start], after: offsets[offsets.length - 1] - offsets[range.end] };
}
