import { expect, test } from "vitest";
import { previewScale } from "./usePreviewScale";

test.each([
  // window width, scale of the 1122 px certificate with 80 px beside it
  [1280, 1],
  [1202, 1], // from here on at its own size
  [1201, 1121 / 1122],
  [800, 720 / 1122],
  [80, 0.05], // no room at all: a sliver, never nothing or a mirror image
  [0, 0.05],
])("a window %s px wide shows the certificate at %s", (windowWidth, scale) => {
  expect(previewScale(windowWidth, 1122, 80)).toBeCloseTo(scale, 10);
});
