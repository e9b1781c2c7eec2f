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
    // The drawn rows: a row keeps its key, and its place is that of the latest drawing.
    const places = new Map<Element, { key: Key; index: number }>();
    const viewTop = () => clips.reduce((top, clip) => Math.max(top, clip.getBoundingClientRect().top), 0);

    // The anchor, and how far below the view's top the page has it (read as the page stands).
    let pin: { key: Key | null; gap: number } | null = null;
    const anchorTop = (key: Key | null): number | undefined => {
      if (key === null) return body.getBoundingClientRect().bottom;
      for (const [element, place] of places) if (place.key === key && element.isConnected) return element.getBoundingClientRect().top;
      return undefined;
    };
    // Scrolls the page back to where the anchor has the gap it had, in a resize observer's callback.
    const holdAnchor = () => {
      if (!pin) return;
      const top = anchorTop(pin.key);
      if (top === undefined) return;
      const shift = top - viewTop() - pin.gap;
      if (Math.abs(shift) > 0.5) (scrolled ?? scrollingArea(clips)).scrollBy(0, shift);
    };
    // The area last seen scrolling the list up and down.
    let scrolled: Element | null = null;
    const onScroll = (event: Event) => {
      const target = event.target === document ? document.scrollingElement : event.target;
      if (target instanceof Element && target.contains(body) && target.scrollHeight > target.clientHeight) scrolled = target;
      readView();
    };

    // The anchor of the view from `top` to `bottom` as the page stands: nothing while the list's
    // top is in view, its end while the view reaches it, else the first drawn row at the top.
    const pinFor = (top: number, bottom: number): typeof pin => {
      const list = body.getBoundingClientRect();
      if (top <= list.top) return null;
      if (bottom >= list.bottom - 0.5) return { key: null, gap: list.bottom - top };
      for (const child of body.children) {
        const place = places.get(child);
        if (!place) continue;
        const row = child.getBoundingClientRect();
        if (row.bottom > top) return { key: place.key, gap: row.top - top };
      }
      return null;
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
      pin = pinFor(top, Math.max(top, bottom));
      if (!sameRange(rowsInView(drawnOffsets, viewRef.current, overscan), drawnRange)) setVersion((count) => count + 1);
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
      holdAnchor();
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
      } else {
        holdAnchor();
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
