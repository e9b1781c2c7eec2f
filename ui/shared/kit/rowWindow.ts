import type { Key } from "react";

// The arithmetic of a list that draws only the rows near the screen. Each row is as tall as its
// own content needs; a row already drawn once is counted at the height it had, a row never drawn
// at the mean height of those that were. The rows off screen are stood in for by two spacers,
// one above the rows drawn and one below, each as tall as the rows it stands for.

export type RowRange = { start: number; end: number };

// The visible part of the list, in pixels from the top of its first row.
export type ListView = { top: number; bottom: number };

// The height a row never drawn is counted at: the mean of the heights seen, or `leastHeight`
// before any was seen (and never less than it).
export function estimatedRowHeight(heights: ReadonlyMap<Key, number>, leastHeight: number): number {
  if (heights.size === 0) return leastHeight;
  let sum = 0;
  for (const height of heights.values()) sum += height;
  return Math.max(leastHeight, sum / heights.size);
}

// Where each row starts, from the top of the first; one entry more than there are rows, the
// last being the whole list's height.
export function rowOffsets(keys: readonly Key[], heights: ReadonlyMap<Key, number>, estimate: number): Float64Array {
  const offsets = new Float64Array(keys.length + 1);
  for (let index = 0; index < keys.length; index += 1) offsets[index + 1] = offsets[index] + (heights.get(keys[index]) ?? estimate);
  return offsets;
}

// The first row whose bottom is below `y` (the row that `y` falls in), or the row count when `y`
// is at or below the end.
export function rowAt(offsets: Float64Array, y: number): number {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle + 1] > y) high = middle;
    else low = middle + 1;
  }
  return low;
}

// The rows to draw for a view: those it shows, with `overscan` more on either side so that a
// scroll finds them drawn already.
export function rowsInView(offsets: Float64Array, view: ListView, overscan: number): RowRange {
  const count = offsets.length - 1;
  if (count === 0 || view.bottom <= 0 || view.top >= offsets[count]) {
    // A list wholly below the view (or above it) still draws its first rows (or its last), so
    // that it is ready as soon as it comes into view.
    return view.bottom <= 0 ? { start: 0, end: Math.min(count, overscan) } : { start: Math.max(0, count - overscan), end: count };
  }
  const first = rowAt(offsets, Math.max(view.top, 0));
  const last = rowAt(offsets, view.bottom - 0.5);
  return { start: Math.max(0, first - overscan), end: Math.min(count, last + 1 + overscan) };
}
