import { describe, expect, it, vi } from "vitest";
import { createKeyedLoader, stateForKey } from "./viewLoader";
import type { KeyedLoadState, LoadState } from "./viewLoader";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function loaderWithLog() {
  const states: LoadState<string[]>[] = [];
  const failures: unknown[] = [];
  const keyed = createKeyedLoader<string[]>({
    initial: [],
    publish: ({ data, loading, failure }) => states.push({ data, loading, failure }),
    onFailure: (error) => failures.push(error),
  });
  const loader = { load: (work: () => Promise<string[]>) => keyed.load("", work) };
  const last = () => states[states.length - 1];
  return { loader, states, failures, last };
}

// A view whose data depends on no choice loads every time for the one key "".
describe("createKeyedLoader for a single choice", () => {
  it("applies the newest load even when an older one answers last", async () => {
    const { loader, last } = loaderWithLog();
    const older = deferred<string[]>();
    const newer = deferred<string[]>();
    const first = loader.load(() => older.promise);
    const second = loader.load(() => newer.promise);
    newer.resolve(["new"]);
    await second;
    older.resolve(["old"]);
    await first;
    expect(last()).toEqual({ data: ["new"], loading: false, failure: null });
  });

  it("keeps what was shown when a load fails, and reports the failure once", async () => {
    const { loader, failures, last } = loaderWithLog();
    await loader.load(async () => ["a"]);
    await loader.load(async () => {
      throw "error returned from database: (code: 1) no such table: staff";
    });
    expect(last()).toEqual({ data: ["a"], loading: false, failure: "error returned from database: (code: 1) no such table: staff" });
    expect(failures).toHaveLength(1);
  });

  it("ignores the failure of a load that a newer one replaced", async () => {
    const { loader, failures, last } = loaderWithLog();
    const older = deferred<string[]>();
    const first = loader.load(() => older.promise);
    await loader.load(async () => ["fresh"]);
    older.reject(new Error("late failure"));
    await first;
    expect(failures).toHaveLength(0);
    expect(last().failure).toBeNull();
    expect(last().data).toEqual(["fresh"]);
  });

  it("shows a load under way until the newest one ends", async () => {
    const { loader, last } = loaderWithLog();
    const pending = deferred<string[]>();
    const running = loader.load(() => pending.promise);
    expect(last().loading).toBe(true);
    pending.resolve(["x"]);
    await running;
    expect(last().loading).toBe(false);
  });

  it("applies nothing after it is disposed", async () => {
    const publish = vi.fn();
    const loader = createKeyedLoader<number>({ initial: 0, publish, onFailure: () => undefined });
    const pending = deferred<number>();
    const running = loader.load("", () => pending.promise);
    loader.dispose();
    pending.resolve(5);
    await running;
    expect(publish).toHaveBeenCalledTimes(1);
    expect(publish).toHaveBeenLastCalledWith({ key: "", data: 0, loading: true, failure: null, ready: false });
  });
});

function keyedWithLog() {
  const states: KeyedLoadState<string[]>[] = [];
  const failures: unknown[] = [];
  const loader = createKeyedLoader<string[]>({
    initial: [],
    publish: (state) => states.push(state),
    onFailure: (error) => failures.push(error),
  });
  const last = () => states[states.length - 1];
  return { loader, states, failures, last };
}

describe("createKeyedLoader", () => {
  it("shows nothing of the earlier choice once another is asked for, and drops its late answer", async () => {
    const { loader, states, last } = keyedWithLog();
    await loader.load("alpha", async () => ["alpha ticks"]);
    const alphaAgain = deferred<string[]>();
    const beta = deferred<string[]>();
    const slowAlpha = loader.load("alpha", () => alphaAgain.promise);
    const running = loader.load("beta", () => beta.promise);
    expect(last()).toEqual({ key: "beta", data: [], loading: true, failure: null, ready: false });
    alphaAgain.resolve(["stale alpha"]);
    await slowAlpha;
    expect(last()).toEqual({ key: "beta", data: [], loading: true, failure: null, ready: false });
    beta.resolve(["beta ticks"]);
    await running;
    expect(last()).toEqual({ key: "beta", data: ["beta ticks"], loading: false, failure: null, ready: true });
    // No state after the choice of beta ever held alpha's data under beta's key.
    const afterBeta = states.slice(states.findIndex((state) => state.key === "beta"));
    expect(afterBeta.every((state) => state.key === "beta" && !state.data.some((tick) => tick.includes("alpha")))).toBe(true);
  });

  it("drops the answer of an earlier load of the same choice once the user chose away and back", async () => {
    const { loader, last } = keyedWithLog();
    const first = deferred<string[]>();
    const firstAlpha = loader.load("alpha", () => first.promise);
    await loader.load("beta", async () => ["beta"]);
    const second = deferred<string[]>();
    const secondAlpha = loader.load("alpha", () => second.promise);
    first.resolve(["read before beta"]);
    await firstAlpha;
    expect(last()).toMatchObject({ key: "alpha", data: [], loading: true, ready: false });
    second.resolve(["read now"]);
    await secondAlpha;
    expect(last()).toMatchObject({ key: "alpha", data: ["read now"], loading: false, ready: true });
  });

  it("keeps a choice's data shown and ready while it is read again, and after that read fails", async () => {
    const { loader, failures, last } = keyedWithLog();
    await loader.load("lab 1", async () => ["PC-01"]);
    const again = deferred<string[]>();
    const reload = loader.load("lab 1", () => again.promise);
    expect(last()).toEqual({ key: "lab 1", data: ["PC-01"], loading: true, failure: null, ready: true });
    again.reject(new Error("database is locked"));
    await reload;
    expect(last()).toEqual({ key: "lab 1", data: ["PC-01"], loading: false, failure: "database is locked", ready: true });
    expect(failures).toHaveLength(1);
  });

  it("shows the initial data, not ready, when the first load of a new choice fails", async () => {
    const { loader, last } = keyedWithLog();
    await loader.load("2025", async () => ["2025 figures"]);
    await loader.load("2024", async () => {
      throw "no such table: expenses";
    });
    expect(last()).toEqual({ key: "2024", data: [], loading: false, failure: "no such table: expenses", ready: false });
  });

  it("replaces data in place only for the choice it holds", async () => {
    const { loader, last } = keyedWithLog();
    await loader.load("beta", async () => ["beta"]);
    expect(loader.replace("alpha", ["written for alpha"])).toBe(false);
    expect(last().data).toEqual(["beta"]);
    expect(loader.replace("beta", ["beta", "ticked"])).toBe(true);
    expect(last()).toMatchObject({ key: "beta", data: ["beta", "ticked"] });
  });
});

describe("stateForKey", () => {
  it.each<[string, KeyedLoadState<string[]>, string, KeyedLoadState<string[]>]>([
    [
      "gives the held state for its own choice",
      { key: "7", data: ["x"], loading: false, failure: null, ready: true },
      "7",
      { key: "7", data: ["x"], loading: false, failure: null, ready: true },
    ],
    [
      "gives the initial data, loading, for a choice not yet read",
      { key: "7", data: ["x"], loading: false, failure: null, ready: true },
      "8",
      { key: "8", data: [], loading: true, failure: null, ready: false },
    ],
    [
      "hides another choice's failure too",
      { key: "7", data: [], loading: false, failure: "refused", ready: false },
      "8",
      { key: "8", data: [], loading: true, failure: null, ready: false },
    ],
  ])("%s", (_, held, key, expected) => {
    expect(stateForKey(held, key, [])).toEqual(expected);
  });
});

describe("a load drawn in parts", () => {
  it("shows each part of the newest load as it comes, and none of a load that was replaced", async () => {
    const { loader, last } = keyedWithLog();
    const older = deferred<void>();
    const told: boolean[] = [];
    const first = loader.load("2025", async (show) => {
      await older.promise;
      told.push(show(["2025 part"]));
      return ["2025 whole"];
    });
    const rest = deferred<void>();
    const second = loader.load("2026", async (show) => {
      show(["2026 part"]);
      await rest.promise;
      return ["2026 part", "2026 rest"];
    });
    expect(last()).toEqual({ key: "2026", data: ["2026 part"], loading: true, failure: null, ready: true });
    older.resolve();
    await first;
    expect(last().data).toEqual(["2026 part"]);
    // The replaced load is told it is stale, so it can stop.
    expect(told).toEqual([false]);
    rest.resolve();
    await second;
    expect(last()).toEqual({ key: "2026", data: ["2026 part", "2026 rest"], loading: false, failure: null, ready: true });
  });

  it("keeps the parts shown when the rest fails", async () => {
    const { loader, last } = keyedWithLog();
    await loader.load("2026", async (show) => {
      show(["statement"]);
      throw "no such table: expenses";
    });
    expect(last()).toEqual({ key: "2026", data: ["statement"], loading: false, failure: "no such table: expenses", ready: true });
  });
});
