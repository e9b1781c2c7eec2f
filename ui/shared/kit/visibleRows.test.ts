import { describe, expect, it } from "vitest";
import { clampRange, rowHeightFor, visibleRowRange } from "./visibleRows";

describe("visibleRowRange", () => {
  const base = { rowHeight: 50, overscan: 2 };
  it.each([
    { name: "list at the top of a 500 px view", bodyTop: 100, viewTop: 0, viewBottom: 500, range: { start: 0, end: 10 } },
    { name: "scrolled by 1,000 px", bodyTop: -900, viewTop: 0, viewBottom: 500, range: { start: 16, end: 30 } },
    { name: "view inside a scrolled area", bodyTop: -4850, viewTop: 150, viewBottom: 650, range: { start: 98, end: 112 } },
    { name: "list below the view", bodyTop: 900, viewTop: 0, viewBottom: 500, range: { start: 0, end: 0 } },
  ])("$name", ({ bodyTop, viewTop, viewBottom, range }) => {
    expect(visibleRowRange({ ...base, bodyTop, viewTop, viewBottom })).toEqual(range);
  });
});

describe("clampRange", () => {
  it.each([
    { range: { start: 0, end: 10 }, count: 2000, clamped: { start: 0, end: 10 } },
    { range: { start: 0, end: 10 }, count: 4, clamped: { start: 0, end: 4 } },
    { range: { start: 16, end: 30 }, count: 20, clamped: { start: 16, end: 20 } },
    { range: { start: 3996, end: 4010 }, count: 2000, clamped: { start: 2000, end: 2000 } },
    { range: { start: 0, end: 10 }, count: 0, clamped: { start: 0, end: 0 } },
  ])("$range.start-$range.end of $count rows", ({ range, count, clamped }) => {
    expect(clampRange(range, count)).toEqual(clamped);
  });
});

describe("rowHeightFor", () => {
  it.each([
    { name: "no rows drawn", least: 58, drawn: [], height: 58 },
    { name: "every row within the least height", least: 58, drawn: [58, 58, 40], height: 58 },
    { name: "rows given the height, measured with rounding noise", least: 58, drawn: [58.004, 57.996], height: 58 },
    { name: "a row of wrapped lines, a fraction over a whole pixel", least: 58, drawn: [58, 97.2, 77], height: 98 },
    { name: "a row a fraction over the least height", least: 58, drawn: [58.4], height: 59 },
  ])("$name", ({ least, drawn, height }) => {
    expect(rowHeightFor(least, drawn)).toBe(height);
  });
});
