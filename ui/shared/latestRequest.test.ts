import { expect, test } from "vitest";
import { createLatestGate } from "./latestRequest";

test("only the newest request is current", () => {
  const gate = createLatestGate();
  const first = gate.next();
  expect(first()).toBe(true);
  const second = gate.next();
  expect(first()).toBe(false);
  expect(second()).toBe(true);
  const third = gate.next();
  expect([first(), second(), third()]).toEqual([false, false, true]);
});

test("a slow old answer arriving after a newer one is not applied", async () => {
  const gate = createLatestGate();
  const shown: string[] = [];
  const load = (answer: string, delayMs: number) => {
    const isCurrent = gate.next();
    return new Promise<void>((done) =>
      setTimeout(() => {
        if (isCurrent()) shown.push(answer);
        done();
      }, delayMs),
    );
  };
  await Promise.all([load("old", 30), load("new", 5)]);
  expect(shown).toEqual(["new"]);
});

test("invalidate makes every started request stale and later ones current again", () => {
  const gate = createLatestGate();
  const before = gate.next();
  gate.invalidate();
  expect(before()).toBe(false);
  const after = gate.next();
  expect(after()).toBe(true);
});

test("two gates do not affect each other", () => {
  const one = createLatestGate();
  const other = createLatestGate();
  const mine = one.next();
  other.next();
  other.next();
  expect(mine()).toBe(true);
});
