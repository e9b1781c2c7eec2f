import { describe, expect, test } from "vitest";
import { fittedFigureSize, fittedFontSize, largestFittingSize, linesForRoom, linesIn, SMALLEST_FIGURE_PX } from "./fitText";

describe("a figure in its card", () => {
  test.each([
    // base, text width at base, box width, size
    [32, 120, 176, 32], // fits: drawn at its own size
    [32, 176, 176, 32], // exactly as wide as the box
    [32, 190, 176, 29], // a little too wide: scaled down to a whole pixel
    [32, 352, 176, 16], // twice too wide: half the size
    [32, 2000, 176, 12], // never below the smallest
    [28, 300, 0, 28], // a box not laid out yet is not a reason to shrink
    [28, Number.NaN, 100, 28],
  ])("base %s px, %s px of text in a %s px box: %s px", (base, content, box, size) => {
    expect(fittedFontSize(base, content, box)).toBe(size);
  });

  // A figure whose glyphs grow a little faster than its size (hinting rounds each glyph up), so
  // the size scaled down by the width at the base is still too wide by a pixel or two.
  const roundedUp = (characters: number, boxWidth: number) => (size: number) => characters * Math.ceil(size * 0.55) <= boxWidth;

  test.each([
    // base, characters, box width
    [32, 6, 176], // fits at its own size
    [32, 12, 176],
    [32, 17, 176],
    [28, 40, 176],
    [28, 200, 176], // too wide even at the smallest
    [28, 9, 140],
  ])("base %s px, %s characters in a %s px box: the largest whole size that fits, at most the scaled one", (base, characters, box) => {
    const fits = roundedUp(characters, box);
    const widthAtBase = characters * Math.ceil(base * 0.55);
    // The old way: start from the scaled-down size and step down a pixel at a time.
    let expected = fittedFontSize(base, widthAtBase, box);
    while (expected > SMALLEST_FIGURE_PX && !fits(expected)) expected -= 1;
    let tries = 0;
    const size = fittedFigureSize(base, widthAtBase, box, (tried) => {
      tries += 1;
      return fits(tried);
    });
    expect(size).toBe(expected);
    expect(Number.isInteger(size)).toBe(true);
    expect(size).toBeGreaterThanOrEqual(SMALLEST_FIGURE_PX);
    expect(size).toBeLessThanOrEqual(base);
    if (size > SMALLEST_FIGURE_PX) expect(fits(size)).toBe(true);
    expect(tries).toBeLessThanOrEqual(6);
  });

  test("a figure that fits at its own size is measured once and kept at it", () => {
    const tried: number[] = [];
    expect(fittedFigureSize(32, 120, 176, (size) => (tried.push(size), true))).toBe(32);
    expect(tried).toEqual([32]);
  });
});

// A text whose width grows with its size, in a box of fixed width and height: it wraps into
// ceil(size x perPixel / width) lines of size x 1.15 pixels, and fits when they stand in the box.
function wrappedTextFits(characters: number, width: number, height: number, maxLines = Infinity) {
  return (size: number) => {
    const lines = Math.ceil((characters * size * 0.6) / width);
    return lines <= maxLines && lines * size * 1.15 <= height;
  };
}

describe("largestFittingSize", () => {
  test.each([
    // [largest, smallest, step, fitting below, answer]
    [15, 7, 0.5, 15, { size: 15, fits: true }],
    [15, 7, 0.5, 11.2, { size: 11, fits: true }],
    [15, 7, 0.5, 7.4, { size: 7, fits: true }],
    [15, 7, 0.5, 6.9, { size: 7, fits: false }],
    [58, 16, 1, 41.5, { size: 41, fits: true }],
    [58, 16, 1, 1000, { size: 58, fits: true }],
  ])("from %s down to %s in steps of %s, a text fitting up to %s px gets %o", (largest, smallest, step, limit, answer) => {
    expect(largestFittingSize({ largest, smallest, step }, (size) => size <= limit)).toEqual(answer);
  });

  test("finds the same size as trying every size from the largest down, in few tries", () => {
    for (const characters of [18, 40, 60, 100, 200]) {
      const fits = wrappedTextFits(characters, 176, 30);
      let expected = { size: 7, fits: false };
      for (let size = 15; size >= 7; size -= 0.5)
        if (fits(size)) {
          expected = { size, fits: true };
          break;
        }
      let tries = 0;
      const found = largestFittingSize({ largest: 15, smallest: 7, step: 0.5 }, (size) => {
        tries += 1;
        return fits(size);
      });
      expect(found, `${characters} characters`).toEqual(expected);
      expect(tries).toBeLessThanOrEqual(6);
    }
  });

  test("the one-line rule above a size and two lines below it is still found from the top", () => {
    // 58 px down to 36 px on one line, then two lines down to 16 px, in an 836 px wide column.
    const fits = (characters: number) => (size: number) => wrappedTextFits(characters, 836, 140, size >= 36 ? 1 : 2)(size);
    expect(largestFittingSize({ largest: 58, smallest: 16, step: 1 }, fits(18))).toEqual({ size: 58, fits: true });
    // Too wide for one line at 36 px: two lines from 35 px on.
    expect(largestFittingSize({ largest: 58, smallest: 16, step: 1 }, fits(40))).toEqual({ size: 35, fits: true });
    expect(largestFittingSize({ largest: 58, smallest: 16, step: 1 }, fits(160))).toEqual({ size: 17, fits: true });
    expect(largestFittingSize({ largest: 58, smallest: 16, step: 1 }, fits(300))).toEqual({ size: 16, fits: false });
  });

  test("a range of one size answers that size", () => {
    expect(largestFittingSize({ largest: 12, smallest: 12, step: 1 }, () => true)).toEqual({ size: 12, fits: true });
    expect(largestFittingSize({ largest: 12, smallest: 12, step: 1 }, () => false)).toEqual({ size: 12, fits: false });
  });
});

describe("lines", () => {
  test.each([
    [34.5, 11.5, 3],
    [34.4, 11.5, 3],
    [34, 11.5, 2],
    [11.4, 11.5, 1],
    [5, 11.5, 0],
    [0, 11.5, 0],
    [20, 0, 0],
  ])("a block %s px high holds %s px lines %s times", (height, lineHeight, lines) => {
    expect(linesIn(height, lineHeight)).toBe(lines);
  });

  test.each([
    [18.4, 8, 1.15, 2],
    [9.2, 8, 1.15, 1],
    [3, 8, 1.15, 1],
    [-4, 8, 1.15, 1],
  ])("%s px of room for a %s px text keeps %s lines", (room, size, lineHeight, lines) => {
    expect(linesForRoom(room, size, lineHeight)).toBe(lines);
  });
});
