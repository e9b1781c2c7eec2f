import { useLayoutEffect, useMemo, useRef, useState, type Key, type RefObject } from "react";
import { flushSync } from "react-dom";
import { estimatedRowHeight, rowOffsets, rowsInView, type ListView, type RowRange } from "./rowWindow";

export type VisibleRows = RowRange & {
  // The heights of the spacers that stand for the rows above the drawn ones and below them.
  before: number;
  after: number;
};

// The ancestors that cut what of the list can be seen, a scrolling area among them.
function clippingAncestors(element: Element): Element[] {
  const clips: Element[] = [];
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    if (getComputedStyle(parent).overflowY !== "visible") clips.push(parent);
  }
  return clips;
}

// The area that scrolls the list up and down: the nearest clipping ancestor with more content
// than room (a box that scrolls sideways clips up and down too, but has nothing to scroll there),
// or the page's own scrolling element.
function scrollingArea(clips: readonly Element[]): Element {
  return clips.find((clip) => clip.scrollHeight > clip.clientHeight + 1) ?? document.scrollingElement ?? document.documentElement;
}

function sameRange(a: RowRange, b: RowRange): boolean {
  return a.start === b.start && a.end === b.end;
}

type DrawnRow = { key: Key; index: number };

// The part of the window in which the list can be seen: the window cut by every clipping ancestor.
function visibleBounds(clips: readonly Element[]): { top: number; bottom: number } {
  let top = 0;
  let bottom = window.innerHeight;
  for (const clip of clips) {
    const rect = clip.getBoundingClientRect();
    top = Math.max(top, rect.top);
    bottom = Math.min(bottom, rect.bottom);
  }
  return { top, bottom: Math.max(top, bottom) };
}

// What the view holds on to while rows take their measured heights, read from the page as it
// stands: nothing while the list's top is in view, the list's end while the view reaches it, else
// the first drawn row at the view's top; and how far below the view's top it is.
function createViewAnchor(body: HTMLElement, clips: readonly Element[], drawn: ReadonlyMap<Element, DrawnRow>) {
  let pin: { key: Key | null; gap: number } | null = null;
  // The area last seen scrolling the list up and down.
  let scrolled: Element | null = null;
  const anchorTop = (key: Key | null): number | undefined => {
    if (key === null) return body.getBoundingClientRect().bottom;
    for (const [element, row] of drawn) if (row.key === key && element.isConnected) return element.getBoundingClientRect().top;
    return undefined;
  };
  return {
    read(top: number, bottom: number) {
      pin = null;
      const list = body.getBoundingClientRect();
      if (top <= list.top) return;
      if (bottom >= list.bottom - 0.5) {
        pin = { key: null, gap: list.bottom - top };
        return;
      }
      for (const child of body.children) {
        const row = drawn.get(child);
        if (!row) continue;
        const rect = child.getBoundingClientRect();
        if (rect.bottom <= top) continue;
        pin = { key: row.key, gap: rect.top - top };
        return;
      }
    },
    scrolledBy(target: EventTarget | null) {
      const area = target === document ? document.scrollingElement : target;
      if (area instanceof Element && area.contains(body) && area.scrollHeight > area.clientHeight) scrolled = area;
    },
    // Scrolls the page back to where the anchor has the gap it had; called in a resize observer's
    // callback.
    hold() {
      if (!pin) return;
      const top = anchorTop(pin.key);
      if (top === undefined) return;
      const shift = top - visibleBounds(clips).top - pin.gap;
      if (Math.abs(shift) > 0.5) (scrolled ?? scrollingArea(clips)).scrollBy(0, shift);
    },
  };
}

// Matches the drawn rows of the body (its children but the spacers) to their keys, from `range`
// of `keys`, and has `observer` watch the rows drawn anew and no longer those gone.
function watchDrawnRows(body: HTMLElement, keys: readonly Key[], range: RowRange, drawn: Map<Element, DrawnRow>, observer: ResizeObserver) {
  const now = new Map<Element, DrawnRow>();
  let index = range.start;
  for (const child of body.children) {
    if (child.hasAttribute("data-spacer") || index >= range.end) continue;
    now.set(child, { key: keys[index], index });
    index += 1;
  }
  for (const [element, row] of [...drawn]) {
    if (now.get(element)?.key === row.key) continue;
    observer.unobserve(element);
    drawn.delete(element);
  }
  for (const [element, row] of now) {
    const known = drawn.has(element);
    drawn.set(element, row);
    if (!known) observer.observe(element);
  }
}

// Which rows of the list whose body is `bodyRef` to draw: those near the screen. Drawing every row
// of a long list made the page wait seconds for the layout of rows nobody sees. The body holds the
// drawn rows, one element each in the order of `keys` from `start`, between two spacers marked
// `data-spacer`. Each drawn row is watched for its height, which is kept by its key; where the
// list stands is read when something scrolls or changes size, not after a redraw (but for the one
// that draws newly measured heights, which lays out only the few dozen rows drawn). While rows
// take their measured heights, the view holds on to the row at its top (or to the list's end,
// once scrolled to it), so that what it shows stays put and a scroll to the end stays there.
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
  const watchRef = useRef<(body: HTMLElement) => void>(() => {});

  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return undefined;
    const clips = clippingAncestors(body);
    const places = new Map<Element, DrawnRow>();
    const anchor = createViewAnchor(body, clips, places);

    const readView = () => {
      const bodyTop = body.getBoundingClientRect().top;
      const { top, bottom } = visibleBounds(clips);
      viewRef.current = { top: top - bodyTop, bottom: bottom - bodyTop };
      anchor.read(top, bottom);
      const { offsets: drawnOffsets, range: drawnRange } = drawnRef.current;
      if (!sameRange(rowsInView(drawnOffsets, viewRef.current, overscan), drawnRange)) setVersion((count) => count + 1);
    };
    const onScroll = (event: Event) => {
      anchor.scrolledBy(event.target);
      readView();
    };

    const rows = new ResizeObserver((entries) => {
      const { offsets: before } = drawnRef.current;
      const heights = heightsRef.current;
      let changed = false;
      for (const entry of entries) {
        const place = places.get(entry.target);
        if (!place || !entry.target.isConnected) continue;
        const height = entry.target.getBoundingClientRect().height;
        // The height the row has been drawn at: its last measure, or the estimate of the drawing.
        const was = heights.get(place.key) ?? before[place.index + 1] - before[place.index];
        if (height === 0) continue;
        heights.set(place.key, height);
        if (Math.abs(height - was) >= 0.5) changed = true;
      }
      if (!changed) return;
      // The spacers are drawn with the new heights at once, in this frame, and the view brought
      // back to its anchor before it is painted: a scroll that came between the measure and a
      // later drawing would be read against a list that has moved under it (a scroll to the end
      // would find itself in the middle). This reads the layout of the rows drawn, not the list's.
      flushSync(() => setVersion((count) => count + 1));
      anchor.hold();
    });
    watchRef.current = (drawnBody) => watchDrawnRows(drawnBody, drawnRef.current.keys, drawnRef.current.range, places, rows);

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
      } else {
        anchor.hold();
      }
      width = nextWidth;
      readView();
    });
    for (let element: Element | null = body; element; element = element.parentElement) boxes.observe(element);
    // Scroll events do not bubble; caught on the way down they tell of any scrolling area.
    document.addEventListener("scroll", onScroll, { capture: true, passive: true });
    window.addEventListener("resize", readView);
    return () => {
      watchRef.current = () => {};
      rows.disconnect();
      boxes.disconnect();
      document.removeEventListener("scroll", onScroll, { capture: true });
      window.removeEventListener("resize", readView);
    };
  }, [bodyRef, overscan]);

  // After each drawing, watch the rows now drawn; no layout is read.
  useLayoutEffect(() => {
    if (bodyRef.current) watchRef.current(bodyRef.current);
  });

  return { ...range, before: offsets[range.start], after: offsets[offsets.length - 1] - offsets[range.end] };
}
