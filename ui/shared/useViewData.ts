import { useCallback, useEffect, useRef, useState } from "react";
import type { DatabaseHandle } from "../host";
import { openDatabase } from "./database";
import { createKeyedLoader, stateForKey } from "./viewLoader";
import { trackWork } from "./workMarks";
import type { KeyedLoadState, KeyedLoader, LoadState } from "./viewLoader";

export type ViewData<T> = LoadState<T> & {
  // Loads again (after a write); the newest load wins.
  reload(): Promise<void>;
  // Shows changed data without a load (an update made in place).
  replace(data: T): void;
};

export type KeyedViewData<T> = ViewData<T> & {
  // The choice the data shown was read for: always the key of this render.
  key: string;
  // The data shown is this choice's own (a reload of it may be under way): writes that depend
  // on what is shown may act. False while another choice's answer is awaited.
  ready: boolean;
};

// A view's data for one choice (`key`: the batch id, the course and day, the year...): loaded
// at mount, again whenever `key` or `load` changes (wrap `load` in useCallback with what it
// depends on), and on every reload. Data read for another choice is never returned: until the
// newest choice's answer arrives the view gets `initial` with `loading` set, and a late answer
// for an earlier choice is dropped. A load opens the database first; a failure keeps what was
// shown and goes to `onFailure` (the view's console line or banner).
export function useKeyedViewData<T>(
  key: string,
  // `show` draws a part of the data before the whole has arrived (a report drawn in steps); it
  // answers false once the load is stale.
  load: (db: DatabaseHandle, show: (data: T) => boolean) => Promise<T>,
  initial: T,
  onFailure: (error: unknown) => void,
): KeyedViewData<T> {
  const [state, setState] = useState<KeyedLoadState<T>>({ key, data: initial, loading: true, failure: null, ready: false });
  const failureRef = useRef(onFailure);
  failureRef.current = onFailure;
  const initialRef = useRef(initial);
  const loaderRef = useRef<KeyedLoader<T> | null>(null);
  if (loaderRef.current === null) {
    loaderRef.current = createKeyedLoader<T>({ initial, publish: setState, onFailure: (error) => failureRef.current(error) }, key);
  }
  const loader = loaderRef.current;
  // Marked on the document while under way, for whoever waits on the page from outside.
  const reload = useCallback(() => trackWork("loading", loader.load(key, async (show) => load(await openDatabase(), show))), [loader, key, load]);

  useEffect(() => {
    void reload();
  }, [reload]);

  useEffect(() => () => loader.dispose(), [loader]);

  const shown = stateForKey(state, key, initialRef.current);
  const replace = useCallback((data: T) => void loader.replace(key, data), [loader, key]);
  return { ...shown, reload, replace };
}

// A view's data that depends on no choice.
export function useViewData<T>(load: (db: DatabaseHandle) => Promise<T>, initial: T, onFailure: (error: unknown) => void): ViewData<T> {
  const { data, loading, failure, reload, replace } = useKeyedViewData("", load, initial, onFailure);
  return { data, loading, failure, reload, replace };
}
