import { describe, expect, it } from "vitest";
import { createWorkMarks } from "./workMarks";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("createWorkMarks", () => {
  it("shows a kind of work while any of it is under way and takes the mark away with the last", async () => {
    const element = { dataset: {} as DOMStringMap };
    const marks = createWorkMarks(element);
    const first = deferred<string>();
    const second = deferred<string>();
    const firstDone = marks.track("loading", first.promise);
    const secondDone = marks.track("loading", second.promise);
    expect(element.dataset).toEqual({ loading: "true" });
    first.resolve("students");
    expect(await firstDone).toBe("students");
    expect(element.dataset).toEqual({ loading: "true" });
    second.resolve("fees");
    await secondDone;
    expect(element.dataset).toEqual({});
  });

  it("keeps loading and saving apart, and ends the mark of a work that fails", async () => {
    const element = { dataset: {} as DOMStringMap };
    const marks = createWorkMarks(element);
    const read = deferred<number>();
    const write = deferred<number>();
    const reading = marks.track("loading", read.promise);
    const writing = marks.track("saving", write.promise);
    expect(element.dataset).toEqual({ loading: "true", saving: "true" });
    write.reject(new Error("database is locked"));
    await expect(writing).rejects.toThrow("database is locked");
    expect(element.dataset).toEqual({ loading: "true" });
    read.resolve(1);
    await reading;
    expect(element.dataset).toEqual({});
  });
});
