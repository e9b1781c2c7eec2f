// Checks that the view on screen is usable in the program's default window and in a large
// one: nothing in the page area is wider than the area (wide tables scroll inside their own
// box), and the header's title is shown whole. A picture of each size is kept as an artifact.

import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";

export const windowSizes = [
  { width: 800, height: 600 },
  { width: 1280, height: 800 },
];

// What overflows the page area, read in the page: elements inside a box that scrolls or clips
// sideways are that box's business, not the page's.
const measureScript = `
  const area = document.querySelector(".dashboard-view");
  if (!area) return { missing: true };
  const limit = area.getBoundingClientRect().right + 0.5;
  const clipsSideways = (element) => {
    const overflow = getComputedStyle(element).overflowX;
    return overflow === "auto" || overflow === "scroll" || overflow === "hidden" || overflow === "clip";
  };
  const insideSidewaysBox = (element) => {
    for (let parent = element.parentElement; parent && parent !== area; parent = parent.parentElement) {
      if (clipsSideways(parent)) return true;
    }
    return false;
  };
  const overflowing = [...area.querySelectorAll("*")]
    .filter((element) => {
      const box = element.getBoundingClientRect();
      return box.width > 0 && box.right > limit && !insideSidewaysBox(element);
    })
    .slice(0, 5)
    .map((element) => element.tagName.toLowerCase() + (element.className ? "." + String(element.className).split(" ").join(".") : ""));
  const title = document.querySelector(".app-header-title");
  return {
    missing: false,
    overflowing,
    areaScrollsSideways: area.scrollWidth > area.clientWidth + 1,
    titleWhole: title ? title.scrollWidth <= title.clientWidth + 1 : false,
    title: title ? title.textContent : null,
  };
`;

// Resizes the window to each size, lets the page settle, keeps a picture and checks the fit.
// `settle` may wait for something the view draws after a resize; by default a short pause.
export async function checkViewFits(app, artifactName, { settle } = {}) {
  const { driver } = app;
  const original = await driver.manage().window().getRect();
  try {
    for (const size of windowSizes) {
      await driver.manage().window().setRect(size);
      await driver.wait(
        async () => {
          const inner = await driver.executeScript("return [window.innerWidth, window.innerHeight]");
          return Math.abs(inner[0] - size.width) <= 20;
        },
        5000,
        `the window did not take ${size.width} x ${size.height}`,
      );
      if (settle) await settle(size);
      else await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
      await app.screenshot(`${artifactName}-${size.width}x${size.height}`);
      const fit = await driver.executeScript(measureScript);
      const at = `${artifactName} at ${size.width} x ${size.height}`;
      assert.equal(fit.missing, false, `${at}: no page area`);
      assert.deepEqual(fit.overflowing, [], `${at}: wider than the page area`);
      assert.equal(fit.areaScrollsSideways, false, `${at}: the page area scrolls sideways`);
      assert.equal(fit.titleWhole, true, `${at}: the header title "${fit.title}" is cut`);
    }
  } finally {
    await driver.manage().window().setRect({ width: original.width, height: original.height });
  }
}
