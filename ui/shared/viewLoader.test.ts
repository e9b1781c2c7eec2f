import { describe, expect, it, vi } from "vitest";
import { createViewLoader } from "./viewLoader";
import type { LoadState } from "./viewLoader";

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
  const loader = createViewLoader<string[]>({
    initial: [],
    publish: (state) => states.push(state),
    onFailure: (error) => failures.push(error),
  });
  const last = () => states[states.length - 1];
  return { loader, states, failures, last };
}

describe("createViewLoader", () => {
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
    const loader = createViewLoader<number>({ initial: 0, publish, onFailure: () => undefined });
    const pending = deferred<number>();
    const running = loader.load(() => pending.promise);
    loader.dispose();
    pending.resolve(5);
    await running;
    expect(publish).toHaveBeenCalledTimes(1);
    expect(publish).toHaveBeenLastCalledWith({ data: 0, loading: true, failure: null });
  });
});
