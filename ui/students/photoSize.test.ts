import { describe, expect, it } from "vitest";
import { photoTargetSize } from "./photoSize";

describe("photoTargetSize", () => {
  it.each([
    { natural: [4000, 3000], stored: [300, 225] },
    { natural: [1000, 1000], stored: [300, 300] },
    { natural: [1000, 333], stored: [300, 99] },
    { natural: [333, 1000], stored: [99, 300] },
    { natural: [200, 150], stored: [200, 150] },
    { natural: [300, 300], stored: [300, 300] },
    { natural: [1000, 2], stored: [300, 1] },
    { natural: [2, 1000], stored: [1, 300] },
    { natural: [1, 1], stored: [1, 1] },
  ])("$natural.0 x $natural.1 is stored as $stored.0 x $stored.1", ({ natural, stored }) => {
    expect(photoTargetSize(natural[0], natural[1])).toEqual({ width: stored[0], height: stored[1] });
  });
});
