// How the identity card is fitted onto its one PDF page.

// The card's own size, 2.125 x 3.375 in, inside margins of 0.1 in: 1.925 x 3.175 in for the
// image.
export const idCardPage = { width: 2.125, height: 3.375, margin: 0.1 };

// The library's container is as wide as the page's inner width, narrower than the card, so a
// card drawn in it would lose its right edge and spill onto a second page. The container gets
// the card's own width instead, or more when the card is too tall for the inner area: laid
// across the inner width, the whole card is then scaled down with its proportions kept and
// stays inside the inner height, on one page. One pixel more than the exact width, because the
// library cuts pages at a whole number of image pixels.
export function containerWidthForOnePage(areaWidth: number, areaHeight: number, page = idCardPage): number {
  const innerWidth = page.width - 2 * page.margin;
  const innerHeight = page.height - 2 * page.margin;
  const widthForHeight = Math.ceil((areaHeight * innerWidth) / innerHeight) + 1;
  return Math.max(areaWidth, widthForHeight);
}
