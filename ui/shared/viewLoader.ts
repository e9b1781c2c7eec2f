import { createLatestGate } from "./latestRequest";

export type LoadState<T> = {
  // What the last load that finished as the newest brought (the initial value before).
  data: T;
  // A load is under way; a view disables writes that depend on what is shown meanwhile.
  loading: boolean;
  // The text of the newest load's failure, or null after a load that worked.
  failure: string | null;
};

type ViewLoaderOptions<T> = {
  initial: T;
  publish(state: LoadState<T>): void;
  onFailure(error: unknown): void;
};

export type ViewLoader<T> = {
  // Runs one load; its answer is applied only if no newer load was started meanwhile.
  load(work: () => Promise<T>): Promise<void>;
  // Replaces the data shown without a load (an update made in place).
  replace(data: T): void;
  // Drops every answer still under way (the view is gone).
  dispose(): void;
};

// The newest-load-wins rule of every view's list, apart from React: an old answer arriving
// after a newer one never replaces it, and a failed load keeps what was shown.
export function createViewLoader<T>({ initial, publish, onFailure }: ViewLoaderOptions<T>): ViewLoader<T> {
  const gate = createLatestGate();
  let state: LoadState<T> = { data: initial, loading: false, failure: null };
  const set = (next: Partial<LoadState<T>>) => {
    state = { ...state, ...next };
    publish(state);
  };
  return {
    async load(work) {
      const isCurrent = gate.next();
      set({ loading: true });
      try {
        const data = await work();
        if (isCurrent()) set({ data, loading: false, failure: null });
      } catch (error) {
        if (!isCurrent()) return;
        set({ loading: false, failure: error instanceof Error ? error.message : String(error) });
        onFailure(error);
      }
    },
    replace(data) {
      set({ data });
    },
    dispose() {
      gate.invalidate();
    },
  };
}
