import { createLatestGate } from "./latestRequest";

export type LoadState<T> = {
  // What the last load that finished as the newest brought (the initial value before).
  data: T;
  // A load is under way; a view disables writes that depend on what is shown meanwhile.
  loading: boolean;
  // The text of the newest load's failure, or null after a load that worked.
  failure: string | null;
};

// A load state with the choice it was loaded for (the batch, the course and day, the year...).
// `ready`: the data is an answer read for `key` (not the initial value standing in for it).
export type KeyedLoadState<T> = LoadState<T> & { key: string; ready: boolean };

type LoaderOptions<T> = {
  initial: T;
  publish(state: KeyedLoadState<T>): void;
  onFailure(error: unknown): void;
};

export type KeyedLoader<T> = {
  // Runs one load for `key`. A key other than the one held shows the initial data, loading, at
  // once; the answer is applied only if no newer load was started meanwhile. A load that draws
  // in parts hands each part on through `show`, which is dropped the same way and answers
  // false once the load is stale, so that it can stop asking for the rest.
  load(key: string, work: (show: (data: T) => boolean) => Promise<T>): Promise<void>;
  // Replaces the data shown without a load (an update made in place), only while the data held
  // is the one of `key`; true when it was replaced. The data counts as read for `key`.
  replace(key: string, data: T): boolean;
  // Drops every answer still under way (the view is gone).
  dispose(): void;
};

// The newest-load-wins rule of every view, apart from React: data is held with the choice it
// was read for, an old answer arriving after a newer load was started never replaces what the
// newer one brings, and a failed load keeps what was shown.
export function createKeyedLoader<T>({ initial, publish, onFailure }: LoaderOptions<T>, firstKey = ""): KeyedLoader<T> {
  const gate = createLatestGate();
  let state: KeyedLoadState<T> = { key: firstKey, data: initial, loading: false, failure: null, ready: false };
  const set = (next: Partial<KeyedLoadState<T>>) => {
    state = { ...state, ...next };
    publish(state);
  };
  return {
    async load(key, work) {
      const isCurrent = gate.next();
      // Another choice's data is never shown while this one's is read.
      set(key === state.key ? { loading: true } : { key, data: initial, loading: true, failure: null, ready: false });
      const show = (data: T) => {
        if (!isCurrent()) return false;
        set({ data, ready: true });
        return true;
      };
      try {
        const data = await work(show);
        if (isCurrent()) set({ data, loading: false, failure: null, ready: true });
      } catch (error) {
        if (!isCurrent()) return;
        set({ loading: false, failure: error instanceof Error ? error.message : String(error) });
        onFailure(error);
      }
    },
    replace(key, data) {
      if (key !== state.key) return false;
      set({ data, ready: true });
      return true;
    },
    dispose() {
      gate.invalidate();
    },
  };
}

// What a view shows for the choice it has now: the held state when it was read for that
// choice, otherwise the initial data, loading (the choice's load has not started or answered).
export function stateForKey<T>(state: KeyedLoadState<T>, key: string, initial: T): KeyedLoadState<T> {
  return state.key === key ? state : { key, data: initial, loading: true, failure: null, ready: false };
}
