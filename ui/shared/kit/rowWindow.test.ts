import { describe, expect, it } from "vitest";
import { estimatedRowHeight, rowAt, rowOffsets, rowsInView } from "./rowWindow";

const keys = (count: number) => Array.from({ length: count }, (_, index) => index + 1);

describe("estimatedRowHeight", () => {
  it.each([
    { name: "no row seen", seen: [], least: 46, estimate: 46 },
    { name: "the mean of the rows seen", seen: [50, 70, 90], least: 46, estimate: 70 },
    { name: "never under the least height", seen: [30, 34], least: 46, estimate: 46 },
  ])("$name", ({ seen, least, estimate }) => {
    expect(estimatedRowHeight(new Map(seen.map((height, index) => [index, height])), least)).toBe(estimate);
  });
});

describe("rowOffsets", () => {
  it("counts each row seen at its own height and the others at the estimate", () => {
    const offsets = rowOffsets(["a", "b", "c", "d"], new Map([["b", 97], ["d", 40]]), 50);
    expect([...offsets]).toEqual([0, 50, 147, 197, 237]);
  });

  it("keeps a row's height by its key when the list is filtered", () => {
    const heights = new Map([[7, 120]]);
    expect([...rowOffsets([3, 7], heights, 50)]).toEqual([0, 50, 170]);
    expect([...rowOffsets([7], heights, 50)]).toEqual([0, 120]);
  });

  it("gives an empty list no height", () => {
    expect([...rowOffsets([], new Map(), 50)]).toEqual([0]);
  });
});

describe("rowAt", () => {
  const offsets = rowOffsets(keys(3), new Map([[2, 100]]), 50); // 0, 50, 150, 200
  it.each([
    { y: 0, row: 0 },
    { y: 49.9, row: 0 },
    { y: 50, row: 1 },
    { y: 149, row: 1 },
    { y: 150, row: 2 },
    { y: 200, row: 3 },
    { y: 5000, row: 3 },
  ])("$y px falls in row $row", ({ y, row }) => {
    expect(rowAt(offsets, y)).toBe(row);
  });
});

describe("rowsInView", () => {
  // 1,000 rows of 50 px, but for row 11 (index 10), 300 px tall.
  const offsets = rowOffsets(keys(1000), new Map([[11, 300]]), 50);
  it.each([
    { name: "the list's top in view", view: { top: -100, bottom: 400 }, range: { start: 0, end: 10 } },
    { name: "scrolled into the list", view: { top: 1000, bottom: 1500 }, range: { start: 13, end: 27 } },
    { name: "the tall row alone fills most of the view", view: { top: 500, bottom: 800 }, range: { start: 8, end: 13 } },
    { name: "the end of the list", view: { top: 49_900, bottom: 50_400 }, range: { start: 991, end: 1000 } },
    { name: "the list below the view", view: { top: -900, bottom: -400 }, range: { start: 0, end: 2 } },
    { name: "the list above the view", view: { top: 60_000, bottom: 60_500 }, range: { start: 998, end: 1000 } },
  ])("$name", ({ view, range }) => {
    expect(rowsInView(offsets, view, 2)).toEqual(range);
  });

  it("draws no row of an empty list", () => {
    expect(rowsInView(rowOffsets([], new Map(), 50), { top: 0, bottom: 500 }, 2)).toEqual({ start: 0, end: 0 });
  });

  it("draws every row of a list shorter than the view", () => {
    expect(rowsInView(rowOffsets(keys(4), new Map(), 50), { top: -50, bottom: 550 }, 3)).toEqual({ start: 0, end: 4 });
  });
});

describe("a view scrolled to the end", () => {
  it("draws the last rows, whatever the rows before them measure", () => {
    // The rows drawn at the end turn out 97 px tall, not 50: the list grows by 470 px under a view
    // that stays at its end.
    const after = rowOffsets(keys(100), new Map(keys(10).map((offset) => [90 + offset, 97])), 50);
    expect(after[100]).toBe(5470);
    expect(rowsInView(after, { top: after[100] - 500, bottom: after[100] }, 0)).toEqual({ start: 94, end: 100 });
  });
});
