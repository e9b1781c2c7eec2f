// Checks that the view on screen is usable in the program's default window and in a large
// one: nothing in the page area is wider than the area, and no box in it scrolls sideways (in
// the default window only a list named below with its reason may, inside its own box); the
// header's title is shown whole; every control of the page area lies inside the window and
// inside every box that clips it sideways, as they stand before anyone scrolls sideways, and is
// covered by no pinned cell; no word of a table cell is split across two lines; and no text of
// the page area, the header or the menu is cut with an ellipsis. A picture of each size is kept
// as an artifact.

import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { isTextCutSource, waitForWidth, windowSizes } from "./session.mjs";

// The texts the program cuts with an ellipsis on purpose: the identity card's course, a lab
// workstation tile's caption and the signed-in user's name in the menu, each on one line.
// Every other text is shown whole.
const cutOnPurpose = ".id-card-course, .id-card-course *, .seat-caption, .sidebar-user-name";

// The lists that may scroll sideways in the default window, each with the reason it cannot fit
// even alone there, its secondary columns stacked and its cells wrapped between words: a CSS
// selector of the scrolling box (or of an element inside it) and the reason. Every other box
// fits; in the large window every box does.
const mayScrollSideways = [];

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
  const describe = (element) => {
    const text = (element.innerText || element.value || element.getAttribute("aria-label") || element.title || "").trim().slice(0, 40);
    const row = element.closest("tr");
    return element.tagName.toLowerCase() + (text ? ' "' + text + '"' : "") + (row ? " in row " + (row.rowIndex) : "");
  };

  // Every control the page area draws, where a clerk must be able to reach it without any
  // sideways scrolling: inside the window, inside each box that clips it sideways at that box's
  // present (initial) scroll position, and not under a cell of its row pinned over the others.
  const controlsOutOfReach = [];
  const sidewaysScrolled = [];
  for (const control of area.querySelectorAll("button, select, input, textarea, a[href]")) {
    const box = control.getBoundingClientRect();
    if (box.width === 0 || box.height === 0 || getComputedStyle(control).visibility === "hidden") continue;
    const problems = [];
    if (box.left < -0.5 || box.right > window.innerWidth + 0.5) problems.push("outside the window");
    for (let parent = control.parentElement; parent; parent = parent.parentElement) {
      if (!clipsSideways(parent)) continue;
      if (parent.scrollLeft !== 0 && !sidewaysScrolled.includes(parent)) sidewaysScrolled.push(parent);
      const edge = parent.getBoundingClientRect();
      const left = edge.left + parent.clientLeft;
      const right = left + parent.clientWidth;
      if (box.left < left - 0.5 || box.right > right + 0.5) {
        problems.push("outside its box " + parent.tagName.toLowerCase() + "." + String(parent.className).split(" ")[0]);
        break;
      }
    }
    const row = control.closest("tr");
    if (row) {
      for (const cell of row.cells) {
        if (cell.contains(control) || getComputedStyle(cell).position !== "sticky") continue;
        const cover = cell.getBoundingClientRect();
        if (Math.min(cover.right, box.right) - Math.max(cover.left, box.left) > 0.5) problems.push("under a pinned cell");
      }
    }
    if (problems.length > 0) controlsOutOfReach.push(describe(control) + ": " + problems.join(", "));
  }

  // A word on one line, in the table cells and everywhere else in the page area: each word
  // (and each part of it after a hyphen or a slash, where a line may end) is measured as a
  // range; a range whose boxes stand on two lines was broken between two letters.
  const splitWords = [];
  const cells = area.querySelectorAll("td, th");
  {
    const walker = document.createTreeWalker(area, NodeFilter.SHOW_TEXT, {
      acceptNode: (node) => (node.parentElement.closest("select, textarea, script, style") ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
    });
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (const match of node.data.matchAll(/[^\\s\\-\\/]+[\\-\\/]*/g)) {
        const range = document.createRange();
        range.setStart(node, match.index);
        range.setEnd(node, match.index + match[0].length);
        const boxes = [...range.getClientRects()].filter((rect) => rect.width > 0 && rect.height > 0);
        const firstLine = boxes[0];
        if (firstLine && boxes.some((rect) => rect.top >= firstLine.bottom - 1)) splitWords.push(match[0]);
      }
    }
  }

  // A figure (money with its sign, a date, a count) and a pill are read as one word: each must
  // stand on one line, whatever the width of its cell.
  const brokenFigures = [];
  for (const figure of area.querySelectorAll(".figure, .badge")) {
    const range = document.createRange();
    range.selectNodeContents(figure);
    const boxes = [...range.getClientRects()].filter((rect) => rect.width > 0 && rect.height > 0);
    const firstLine = boxes[0];
    if (firstLine && boxes.some((rect) => rect.top >= firstLine.bottom - 1)) brokenFigures.push(figure.textContent.trim());
  }

  // Texts cut with an ellipsis, on one line or after a number of lines.
  const isTextCut = ${isTextCutSource};
  const cutTexts = [];
  for (const element of [...area.querySelectorAll("*"), ...document.querySelectorAll(".app-header *, .sidebar *")]) {
    if (element.matches(${JSON.stringify(cutOnPurpose)})) continue;
    if (isTextCut(element)) cutTexts.push(element.textContent.trim().slice(0, 60));
  }

  // Boxes of the page area whose content is wider than they are, so that part of it is reached
  // only by scrolling sideways; such a box is a table's last resort, and it must then keep its
  // rows' controls pinned in view (a table without controls has to fit).
  const name = (element) => element.tagName.toLowerCase() + "." + String(element.className).split(" ")[0];
  const scrollers = [...area.querySelectorAll("*")].filter((element) => clipsSideways(element) && element.scrollWidth > element.clientWidth + 1);
  const scrollingSideways = scrollers.map(name);
  const listed = ${JSON.stringify(mayScrollSideways.map(([css]) => css))};
  const scrollingSidewaysUnlisted = scrollers.filter((element) => !listed.some((css) => element.matches(css) || element.querySelector(css))).map(name);
  const scrollingWithoutPinnedControls = scrollers
    .filter((element) => ![...element.querySelectorAll("td")].some((cell) => getComputedStyle(cell).position === "sticky"))
    .map(name);

  // In a box that scrolls sideways the pinned controls stay in view wherever it is scrolled to:
  // halfway and at the end (then back at the start, where the other checks looked).
  const pinnedOutOfReach = [];
  for (const scroller of scrollers) {
    const pinnedControls = [...scroller.querySelectorAll("td")]
      .filter((cell) => getComputedStyle(cell).position === "sticky")
      .flatMap((cell) => [...cell.querySelectorAll("button, select, input, textarea, a[href]")]);
    const farthest = scroller.scrollWidth - scroller.clientWidth;
    for (const position of [Math.round(farthest / 2), farthest]) {
      scroller.scrollLeft = position;
      const edge = scroller.getBoundingClientRect();
      const left = edge.left + scroller.clientLeft;
      const right = left + scroller.clientWidth;
      for (const control of pinnedControls) {
        const box = control.getBoundingClientRect();
        if (box.width > 0 && (box.left < left - 0.5 || box.right > right + 0.5)) pinnedOutOfReach.push(describe(control) + " scrolled to " + position);
      }
    }
    scroller.scrollLeft = 0;
  }

  return {
    missing: false,
    overflowing,
    pinnedOutOfReach: pinnedOutOfReach.slice(0, 8),
    scrollingSideways,
    scrollingSidewaysUnlisted,
    scrollingWithoutPinnedControls,
    controlsOutOfReach: controlsOutOfReach.slice(0, 8),
    sidewaysScrolled: sidewaysScrolled.length,
    cellCount: cells.length,
    splitWords: splitWords.slice(0, 8),
    brokenFigures: brokenFigures.slice(0, 8),
    figureCount: area.querySelectorAll(".figure, .badge").length,
    cutTexts: cutTexts.slice(0, 8),
    areaScrollsSideways: area.scrollWidth > area.clientWidth + 1,
    titleWhole: title ? title.scrollWidth <= title.clientWidth + 1 : false,
    title: title ? title.textContent : null,
  };
`;

// Sets the window's size and waits until the page has it and has settled in it.
export async function resizeWindow(app, { width, height }) {
  await app.driver.manage().window().setRect({ width, height });
  await waitForWidth(app.driver, width);
  await settledMeasure(app.driver);
}

// The measure once the page has stopped changing after a resize: lists measure themselves
// again (pinned controls, row heights) over a frame or two, later on a loaded machine.
async function settledMeasure(driver) {
  let last = JSON.stringify(await driver.executeScript(measureScript));
  for (let round = 0; round < 20; round++) {
    await sleep(150);
    const fit = await driver.executeScript(measureScript);
    const now = JSON.stringify(fit);
    if (now === last) return fit;
    last = now;
  }
  throw new Error("the page kept changing after the resize");
}

// Resizes the window to each size, lets the page settle, keeps a picture and checks the fit.
// `settle` may wait for something the view draws after a resize; by default a short pause.
// `expectCells` asks that the view shows a table (so the word check had something to measure).
export async function checkViewFits(app, artifactName, { settle, expectCells = false } = {}) {
  const { driver } = app;
  const original = await driver.manage().window().getRect();
  try {
    for (const size of windowSizes) {
      await driver.manage().window().setRect(size);
      await waitForWidth(driver, size.width);
      if (settle) await settle(size);
      else await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
      const fit = await settledMeasure(driver);
      await app.screenshot(`${artifactName}-${size.width}x${size.height}`);
      const at = `${artifactName} at ${size.width} x ${size.height}`;
      assert.equal(fit.missing, false, `${at}: no page area`);
      assert.deepEqual(fit.overflowing, [], `${at}: wider than the page area`);
      assert.equal(fit.areaScrollsSideways, false, `${at}: the page area scrolls sideways`);
      assert.equal(fit.titleWhole, true, `${at}: the header title "${fit.title}" is cut`);
      assert.equal(fit.sidewaysScrolled, 0, `${at}: a box was scrolled sideways before the check`);
      assert.deepEqual(fit.controlsOutOfReach, [], `${at}: controls out of reach without scrolling sideways`);
      assert.deepEqual(fit.splitWords, [], `${at}: words broken across lines`);
      assert.deepEqual(fit.cutTexts, [], `${at}: texts cut with an ellipsis`);
      assert.deepEqual(fit.brokenFigures, [], `${at}: figures, dates or pills on two lines`);
      // Sideways scrolling is the last resort of a table that cannot fit the default window even
      // alone, named with its reason above, and its controls then stay pinned in view; in the
      // large one every list fits.
      assert.deepEqual(fit.pinnedOutOfReach, [], `${at}: pinned controls out of view once scrolled sideways`);
      assert.deepEqual(fit.scrollingWithoutPinnedControls, [], `${at}: boxes that scroll sideways with no controls pinned in view`);
      if (size.width >= 1280) assert.deepEqual(fit.scrollingSideways, [], `${at}: boxes that scroll sideways`);
      else assert.deepEqual(fit.scrollingSidewaysUnlisted, [], `${at}: boxes that scroll sideways without a reason listed`);
      if (expectCells) assert.ok(fit.cellCount > 0, `${at}: no table cells to measure`);
    }
  } finally {
    await driver.manage().window().setRect({ width: original.width, height: original.height });
    await waitForWidth(driver, original.width);
  }
  // The test goes on in the window it had, once the page has settled in it.
  await settledMeasure(driver);
}

// How a list stands in its box, read from its first row: whether some cell of the row stands
// under the cell before it (its columns stacked), and the controls of the list's box that lie
// outside the box or the window.
const tableStandScript = `
  const row = document.querySelector(arguments[0]);
  if (!row) return null;
  const table = row.closest("table");
  const box = table.parentElement;
  const cells = [...row.cells].map((cell) => cell.getBoundingClientRect());
  const stacked = cells.some((cell, index) => index > 0 && cell.top >= cells[index - 1].bottom - 0.5);
  const edge = box.getBoundingClientRect();
  const left = edge.left + box.clientLeft;
  const right = left + box.clientWidth;
  const outside = [...box.querySelectorAll("button, select, input, textarea, a[href]")]
    .filter((control) => {
      const rect = control.getBoundingClientRect();
      if (rect.width === 0) return false;
      return rect.left < left - 0.5 || rect.right > right + 0.5 || rect.left < -0.5 || rect.right > window.innerWidth + 0.5;
    })
    .slice(0, 4)
    .map((control) => (control.getAttribute("aria-label") || control.textContent.trim()).slice(0, 30) + " in row " + control.closest("tr")?.rowIndex);
  return { stacked, outside, boxWidth: Math.round(box.clientWidth) };
`;

// Widens the window from 800 to 1600 px by 25 and reads the list's stand at each width, once the
// page has drawn a frame at that width (the stacking is a container query, decided in the layout
// of that frame). Gives the widths with the stand read at each.
export async function sweepTableWidths(app, rowCss, { from = 800, to = 1600, step = 25, height = 800 } = {}) {
  const { driver } = app;
  const stands = [];
  for (let width = from; width <= to; width += step) {
    await driver.manage().window().setRect({ width, height });
    await driver.wait(async () => (await driver.executeScript("return window.innerWidth")) === width, 5000, `the window at ${width} px`);
    await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
    stands.push({ width, ...(await driver.executeScript(tableStandScript, rowCss)) });
  }
  return stands;
}

// The rows of the list wholly inside the page area once the list's first row is scrolled to the
// area's top, as a clerk scrolls to read a list.
export async function wholeRowsInView(driver, rowCss) {
  await driver.executeScript(
    `const area = document.querySelector(".dashboard-view");
     const first = document.querySelector(arguments[0]);
     area.scrollTop += first.getBoundingClientRect().top - area.getBoundingClientRect().top;`,
    rowCss,
  );
  await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
  return driver.executeScript(
    `const view = document.querySelector(".dashboard-view").getBoundingClientRect();
     return [...document.querySelectorAll(arguments[0])].filter((row) => {
       const r = row.getBoundingClientRect();
       return r.height > 0 && r.top >= view.top - 0.5 && r.bottom <= view.bottom + 0.5;
     }).length;`,
    rowCss,
  );
}
