import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from "react";
import { focusableIn } from "./kit/modalStack";

// Where the keyboard focus goes once a piece of work is done, so that the next entry starts
// where the user's hands are: a form emptied by its save starts again at its first field, and a
// list that lost a row goes on at the row that took its place.

// A file input is left out: a photo is picked through its own button, not typed.
const fieldSelector = 'input:not([disabled]):not([type="hidden"]):not([type="file"]), select:not([disabled]), textarea:not([disabled])';

// The first field a user can reach: a field drawn on the page (a file input hidden behind its
// own button is not).
export function firstFieldOf(container: HTMLElement | null): HTMLElement | null {
  if (!container) return null;
  return Array.from(container.querySelectorAll<HTMLElement>(fieldSelector)).find((field) => field.getClientRects().length > 0) ?? null;
}

// Focuses the form's first field.
export function focusFirstField(form: HTMLElement | null): void {
  firstFieldOf(form)?.focus();
}

// The form's first field takes the focus, unless the user has put it elsewhere on the page
// meanwhile (into a list's search, say): the focus is moved only from the form or from nowhere.
export function focusFormStart(form: HTMLElement | null): void {
  const active = document.activeElement;
  const nowhere = active === null || active === document.body || active === document.documentElement;
  if (form && (nowhere || form.contains(active))) focusFirstField(form);
}

// The control a click (of the mouse or the keyboard's Enter and Space) last pressed. WebKit does
// not focus a button that the mouse clicks, so the focus alone cannot tell which row a trash
// button belonged to. One listener for the page, kept while any list that deletes rows is drawn.
let lastPressed: Element | null = null;
// Counts the presses, so that a focus still waiting for its row to go gives way to any later one.
let presses = 0;
let watchers = 0;
const notePress = (event: MouseEvent) => {
  lastPressed = event.target instanceof Element ? event.target : null;
  presses += 1;
};
function watchPresses(): () => void {
  if (watchers++ === 0) document.addEventListener("click", notePress, true);
  return () => {
    if (--watchers === 0) {
      document.removeEventListener("click", notePress, true);
      lastPressed = null;
    }
  };
}

export type RowPlace = {
  body: HTMLTableSectionElement;
  row: HTMLTableRowElement;
  // Where the row stood among the list's rows, and the pressed control among the row's controls.
  index: number;
  control: number;
};

// The table row of the control just pressed, if it was in one.
export function placeOfPress(pressed: Element | null): RowPlace | null {
  const control = pressed?.closest<HTMLElement>("button, a[href], input, select, textarea") ?? null;
  const row = control?.closest("tr") ?? null;
  const body = row?.parentElement;
  if (!control || !row || !(body instanceof HTMLTableSectionElement) || body.tagName !== "TBODY") return null;
  return { body, row, index: Math.max(0, dataRowsOf(body).indexOf(row)), control: Math.max(0, focusableIn(row).indexOf(control)) };
}

// The rows of a table body that hold data: the empty list's single wide cell is no row, nor is
// the spacer that stands for the rows a long list does not draw.
function dataRowsOf(body: HTMLTableSectionElement): HTMLTableRowElement[] {
  return Array.from(body.rows).filter((row) => row.getAttribute("aria-hidden") !== "true" && !(row.cells.length === 1 && row.cells[0].colSpan > 1));
}

// What takes the focus once the row at `index` is gone: the control in the same place of the row
// that now stands where it stood (the one above when it was the last), or, when the list is
// empty, the search field of the panel around the list.
export function focusAfterRemoval(body: HTMLTableSectionElement, index: number, control: number): HTMLElement | null {
  const rows = dataRowsOf(body);
  const next = rows[Math.min(index, rows.length - 1)];
  if (next !== undefined) {
    const controls = focusableIn(next);
    return controls[Math.min(control, controls.length - 1)] ?? null;
  }
  const panel = body.closest("section") ?? body.closest("table")?.parentElement ?? null;
  return panel?.querySelector<HTMLElement>('input[type="search"]') ?? (panel ? (focusableIn(panel)[0] ?? null) : null);
}

export type RemovalFocus = {
  // Called as the delete starts: remembers the row whose control was pressed.
  starting(): RowPlace | null;
  // Called once the delete worked: when the row has left the list, its place takes the focus.
  removed(place: RowPlace | null): void;
};

// The focus of a list whose rows can be deleted. The view calls `starting` when the delete is
// asked for and `removed` when it worked; the focus moves in the first commit after the row has
// gone from the page, whenever the list's reload draws it.
export function useRemovalFocus(): RemovalFocus {
  const pending = useRef<{ place: RowPlace; presses: number } | null>(null);
  useEffect(() => watchPresses(), []);

  useLayoutEffect(() => {
    const removal = pending.current;
    if (removal === null) return;
    // The user has gone on (a press since the delete): the focus is theirs.
    if (removal.presses !== presses) pending.current = null;
    if (removal.presses !== presses || removal.place.row.isConnected) return;
    pending.current = null;
    const { body, index, control } = removal.place;
    focusAfterRemoval(body, index, control)?.focus();
  });

  const starting = useCallback(() => placeOfPress(lastPressed), []);
  const removed = useCallback((place: RowPlace | null) => {
    pending.current = place === null ? null : { place, presses };
  }, []);
  return useMemo(() => ({ starting, removed }), [starting, removed]);
}
