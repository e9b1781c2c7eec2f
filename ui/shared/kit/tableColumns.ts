import type { CSSProperties } from "react";
import styles from "./DataTable.module.css";

// A table in a box narrower than the width it declares stands some of its columns one above the
// other: each column that stacks goes under the column before it, in the same cell, and its
// header under that column's header, so a row's order and texts stay those of the columns. The
// cells of a run stay cells of their own in the page; drawn as blocks (by a container query on
// the table's box, DataTable.module.css), they are put in one cell of the table together.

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

// The box widths a table may declare for its stacking, each with its container query.
export type StackWidth = 480 | 560 | 640 | 720 | 800 | 880 | 960;

const stackBelowClasses: Record<StackWidth, string> = {
  480: styles.stackBelow480,
  560: styles.stackBelow560,
  640: styles.stackBelow640,
  720: styles.stackBelow720,
  800: styles.stackBelow800,
  880: styles.stackBelow880,
  960: styles.stackBelow960,
};

// The class of a table whose runs stack in a box narrower than `width`.
export function stackBelowClass(width: StackWidth): string {
  return stackBelowClasses[width];
}

// A cell of a column of controls pinned at the box's right edge: its class, and how far it stands
// from that edge (the widths of the pinned columns after it, as they are declared).
export type PinnedPlace = { className: string; style: CSSProperties };

// Where each column stands among the pinned ones, from each column's declared width when it is
// pinned. Only a trailing run of pinned columns is pinned: a column of controls in the middle of
// the row scrolls with its neighbours.
export function pinnedPlaces(widths: readonly (number | undefined)[]): (PinnedPlace | undefined)[] {
  let from = widths.length;
  while (from > 0 && widths[from - 1] !== undefined) from -= 1;
  let right = 0;
  const places: (PinnedPlace | undefined)[] = widths.map(() => undefined);
  for (let index = widths.length - 1; index >= from; index -= 1) {
    places[index] = { className: index === from ? `${styles.pinned} ${styles.firstPinned}` : styles.pinned, style: { right } };
    right += widths[index] ?? 0;
  }
  return places;
}
