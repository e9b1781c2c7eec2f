import { describe, expect, it } from "vitest";
import { pinnedPlaces, stackClass, stackPlaces } from "./tableColumns";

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

describe("pinnedPlaces", () => {
  const rights = (widths: (number | undefined)[]) => pinnedPlaces(widths).map((place) => (place ? place.style.right : null));
  it.each([
    { name: "no column pinned", widths: [undefined, undefined], rights: [null, null] },
    { name: "the last column alone", widths: [undefined, undefined, 48], rights: [null, null, 0] },
    { name: "two trailing columns, the first as far from the edge as the second is wide", widths: [undefined, 132, 76], rights: [null, 76, 0] },
    { name: "a pinned column parted from the end by one that is not", widths: [undefined, 132, undefined, 48], rights: [null, null, null, 0] },
  ])("$name", ({ widths, rights: expected }) => {
    expect(rights(widths)).toEqual(expected);
  });

  it("marks the first pinned column of the run", () => {
    const [, first, second] = pinnedPlaces([undefined, 132, 76]);
    expect(first?.className.split(" ")).toHaveLength(2);
    expect(second?.className.split(" ")).toHaveLength(1);
  });
});
