import { describe, expect, it } from "vitest";
import { stackClass, stackPlaces } from "./stackedColumns";

const alone = { stacked: false, first: false, last: false };
const first = { stacked: true, first: true, last: false };
const middle = { stacked: true, first: false, last: false };
const last = { stacked: true, first: false, last: true };

describe("stackPlaces", () => {
  it.each([
    { name: "no column stacks", stacks: [false, false, false], places: [alone, alone, alone] },
    { name: "four columns under the first, the last alone", stacks: [false, true, true, true, true, false], places: [first, middle, middle, middle, last, alone] },
    { name: "two runs parted by a column alone", stacks: [false, true, false, false, true, false], places: [first, last, alone, first, last, alone] },
    { name: "a run at the end", stacks: [false, false, true], places: [alone, first, last] },
    // The first column has no column before it to go under; it only heads the run after it.
    { name: "the first column asked to stack", stacks: [true, false], places: [alone, alone] },
    { name: "the first column asked to stack, with a run", stacks: [true, true], places: [first, last] },
    { name: "no columns", stacks: [], places: [] },
  ])("$name", ({ stacks, places }) => {
    expect(stackPlaces(stacks)).toEqual(places);
  });
});

describe("stackClass", () => {
  it("gives a column alone no class and a run's ends their own", () => {
    expect(stackClass(alone)).toBe("");
    const [head, inner, end] = [first, middle, last].map(stackClass);
    expect(inner.split(" ")).toHaveLength(1);
    expect(head.split(" ")).toEqual([inner, expect.any(String)]);
    expect(end.split(" ")).toEqual([inner, expect.any(String)]);
    expect(head).not.toBe(end);
  });
});
