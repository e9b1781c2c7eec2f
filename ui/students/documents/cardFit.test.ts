import { describe, expect, test } from "vitest";
import { containerWidthForOnePage, idCardPage } from "./cardFit";

// What html2pdf.js does with the drawn container: the image, three pixels per CSS pixel, is
// laid across the inner width, and a page holds floor(width x inner ratio) image rows.
function pagesFor(containerWidth: number, areaHeight: number) {
  const innerWidth = idCardPage.width - 2 * idCardPage.margin;
  const innerHeight = idCardPage.height - 2 * idCardPage.margin;
  const rowsPerPage = Math.floor(containerWidth * 3 * (innerHeight / innerWidth));
  return Math.ceil((areaHeight * 3) / rowsPerPage);
}

describe("containerWidthForOnePage", () => {
  test.each([
    // the card itself: 2.125 x 3.375 in at 96 px to the inch
    [204, 324, 204],
    // taller than the inner area allows at its own width: widened until its height fits
    [204, 400, 244],
    [100, 600, 365],
    // a wide, short area keeps its width
    [400, 100, 400],
  ])("an area of %i x %i px is drawn %i px wide", (width, height, container) => {
    expect(containerWidthForOnePage(width, height)).toBe(container);
  });

  test.each([
    [204, 324],
    [204, 400],
    [150, 330],
    [97, 511],
  ])("an area of %i x %i px lands on one page, whole", (width, height) => {
    const container = containerWidthForOnePage(width, height);
    expect(container).toBeGreaterThanOrEqual(width);
    expect(pagesFor(container, height)).toBe(1);
  });
});
