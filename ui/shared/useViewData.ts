import { useCallback, useEffect, useRef, useState } from "react";
import type { DatabaseHandle } from "../host";
import { openDatabase } from "./database";
import { createViewLoader } from "./viewLoader";
import type { LoadState, ViewLoader } from "./viewLoader";

export type ViewData<T> = LoadState<T> & {
  // Loads again (after a write); the newest load wins.
  reload(): Promise<void>;
  // Shows changed data without a load (an update made in place).
  replace(data: T): void;
};

// A view's data: loaded at mount and again whenever `load` changes (wrap it in useCallback
// with the choices it depends on), and on every reload. A load opens the database first.
// A failure keeps what was shown and goes to `onFailure` (the view's console line or banner).
export function useViewData<T>(load: (db: DatabaseHandle) => Promise<T>, initial: T, onFailure: (error: unknown) => void): ViewData<T> {
  const [state, setState] = useState<LoadState<T>>({ data: initial, loading: true, failure: null });
  const failureRef = useRef(onFailure);
  failureRef.current = onFailure;
  const loaderRef = useRef<ViewLoader<T> | null>(null);
  if (loaderRef.current === null) {
    loaderRef.current = createViewLoader<T>({ initial, publish: setState, onFailure: (error) => failureRef.current(error) });
  }
  const loader = loaderRef.current;

  const reload = useCallback(() => loader.load(async () => load(await openDatabase())), [loader, load]);

  useEffect(() => {
    void reload();
  }, [reload]);

  useEffect(() => () => loader.dispose(), [loader]);

  return { ...state, reload, replace: loader.replace };
}
