// The size a stored photo is reduced to: its longer side at most 300 px, never enlarged.

export const photoLongestSide = 300;

export type PixelSize = { width: number; height: number };

export function photoTargetSize(naturalWidth: number, naturalHeight: number): PixelSize {
  let width = naturalWidth;
  let height = naturalHeight;
  if (width > height) {
    if (width > photoLongestSide) {
      height = (height * photoLongestSide) / width;
      width = photoLongestSide;
    }
  } else if (height > photoLongestSide) {
    width = (width * photoLongestSide) / height;
    height = photoLongestSide;
  }
  // A canvas takes whole pixels; a very thin picture keeps at least one pixel on each side,
  // since a zero-pixel canvas encodes to an empty data URL.
  return { width: Math.max(1, Math.trunc(width)), height: Math.max(1, Math.trunc(height)) };
}
