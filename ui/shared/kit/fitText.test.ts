import { expect, test } from "vitest";
import { fittedFontSize } from "./fitText";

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
