import { describe, expect, it } from "vitest";
import { askingOnce, createSingleFlight } from "./singleFlight";

function deferred() {
  let settle: () => void = () => {};
  const promise = new Promise<void>((resolve) => (settle = resolve));
  return { promise, settle };
}

describe("createSingleFlight", () => {
  it("refuses a second start while the first runs, and takes one after it has ended", async () => {
    const flight = createSingleFlight();
    const first = deferred();
    let runs = 0;
    const work = async () => {
      runs += 1;
      await first.promise;
      return runs;
    };
    const started = flight.run(work);
    expect(flight.running).toBe(true);
    expect(await flight.run(work)).toBeUndefined();
    first.settle();
    expect(await started).toBe(1);
    expect(flight.running).toBe(false);
    expect(await flight.run(async () => "again")).toBe("again");
  });

  it("lets go after a failure", async () => {
    const flight = createSingleFlight();
    await expect(flight.run(async () => Promise.reject(new Error("refused")))).rejects.toThrow("refused");
    expect(await flight.run(async () => 2)).toBe(2);
  });
});

describe("askingOnce", () => {
  it("asks one question at a time across the page", async () => {
    const open = deferred();
    const asked: string[] = [];
    const ask = (text: string) => async () => {
      asked.push(text);
      await open.promise;
      return text;
    };
    const first = askingOnce(ask("remove row 1?"));
    expect(await askingOnce(ask("remove row 1?"))).toBeUndefined();
    expect(await askingOnce(ask("log out?"))).toBeUndefined();
    open.settle();
    expect(await first).toBe("remove row 1?");
    expect(asked).toEqual(["remove row 1?"]);
  });
});
