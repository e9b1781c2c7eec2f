// Steps on the page that several end-to-end tests share. Each step exists here once.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { transformWithOxc } from "vite";
import { By, Key, until } from "selenium-webdriver";
import { repoRoot } from "./harness.mjs";

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// An XPath string literal for any text, quotes included.
export function xpathText(text) {
  return text.includes("'") ? `concat('${text.split("'").join(`', "'", '`)}')` : `'${text}'`;
}

// Types a new text into a field the way a user does (select all, delete, type), so a
// controlled React field sees every change. `field` is a CSS selector or an element.
// A field the driver refuses once its scrolled box has moved (see clickInScrolledBox) gets the
// same text through the value setter.
export async function replaceText(app, field, text) {
  const element = typeof field === "string" ? await app.driver.findElement(By.css(field)) : field;
  await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' });", element);
  try {
    await element.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
    if (text !== "") await element.sendKeys(text);
  } catch (error) {
    if (error.name !== "ElementNotInteractableError") throw error;
    await setValue(app, element, text);
  }
}

// Sets a field or a choice at once through the value setter React listens to, for values that
// cannot be typed (a date, a select's entry). `field` is a CSS selector or an element.
export async function setValue(app, field, value) {
  const element = typeof field === "string" ? await app.driver.findElement(By.css(field)) : field;
  await app.driver.executeScript(
    `const [element, value] = arguments;
     const prototype = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype
       : element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(prototype, "value").set.call(element, value);
     element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));`,
    element,
    value,
  );
}

// In the default window the menu, like a long form, scrolls inside its own box. WebKit's
// driver refuses to click or type into an element of such a box once the box has scrolled
// ("element not interactable"), although a person can: the element is brought into view and
// clicked the way the page's own script would.
export async function clickInScrolledBox(app, element) {
  await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' });", element);
  try {
    await element.click();
  } catch (error) {
    if (error.name !== "ElementNotInteractableError") throw error;
    await app.driver.executeScript("arguments[0].click();", element);
  }
}

// The element `css` selects in a windowed list, which draws only the rows on screen (the
// directory's): the page area is scrolled from the top a screen at a time, each step waiting
// for the frame that draws the rows it brings into view, until a drawn row holds the element.
export async function locateInWindowedList(app, css, timeout = 10000) {
  const { driver } = app;
  const scroller = `(document.querySelector(".dashboard-view") ?? document.scrollingElement)`;
  const nextFrame = "const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));";
  const deadline = Date.now() + timeout;
  for (;;) {
    await driver.executeScript(`${scroller}.scrollTop = 0;`);
    for (let atEnd = false; ; ) {
      await driver.executeAsyncScript(nextFrame);
      const [found] = await driver.findElements(By.css(css));
      if (found) return found;
      if (atEnd) break;
      atEnd = await driver.executeScript(
        `const box = ${scroller}; const before = box.scrollTop; box.scrollTop += box.clientHeight * 0.8; return box.scrollTop === before;`,
      );
    }
    // The rows may still be on their way: the list is read again from the top until the deadline.
    if (Date.now() > deadline) throw new Error(`no row of the list holds ${css}`);
    await sleep(200);
  }
}

// The values of `attribute` on every row `rowCss` selects that a user reaches by scrolling: the
// box that scrolls the rows (the nearest scrolling box around the first row, else the page area)
// is moved from the top a screen at a time to its end, each step waiting for the frame that draws
// the rows it brings into view; a box of its own is first scrolled into the window. Works for a
// list that draws every row and one that draws only the rows in view.
export async function rowsReachedByScrolling(app, rowCss, attribute) {
  const { driver } = app;
  const nextFrame = "const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));";
  await driver.executeScript(
    `const row = document.querySelector(arguments[0]);
     let box = row?.parentElement ?? null;
     while (box && !(/(auto|scroll)/.test(getComputedStyle(box).overflowY) && box.scrollHeight > box.clientHeight)) box = box.parentElement;
     window.__rowScroller = box ?? document.querySelector(".dashboard-view") ?? document.scrollingElement;
     // A box of its own is first brought into the window, as a user scrolls the page to it.
     if (box) box.scrollIntoView({ block: "start" });
     window.__rowScroller.scrollTop = 0;`,
    rowCss,
  );
  // A windowed list draws the rows of a new scroll position a frame or more after the scroll:
  // each step waits until a drawn row stands in the box's visible part wherever the list does.
  const rowsInView = `const [css, done] = arguments;
    const started = performance.now();
    const box = window.__rowScroller;
    const look = () => {
      const area = box === document.scrollingElement ? { top: 0, bottom: innerHeight } : box.getBoundingClientRect();
      const overlaps = (element) => {
        const rect = element.getBoundingClientRect();
        return rect.bottom > area.top && rect.top < area.bottom;
      };
      const rows = [...document.querySelectorAll(css)];
      // Where the list itself is out of sight (above it, the form), no row need be.
      const list = rows[0]?.parentElement;
      // The rows must reach the lower edge of what is in view (or the list's own end): rows of
      // the last position still stand in its upper part.
      const edge = list === undefined ? 0 : Math.min(area.bottom, list.getBoundingClientRect().bottom) - 1;
      const shown = list === undefined || !overlaps(list) || rows.some((row) => overlaps(row) && row.getBoundingClientRect().bottom >= edge);
      if (shown || performance.now() - started > 10000) done(shown);
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);`;
  const reached = new Set();
  for (let atEnd = false; ; ) {
    await driver.executeAsyncScript(nextFrame);
    assert.equal(await driver.executeAsyncScript(rowsInView, rowCss), true, `a row of ${rowCss} drawn where the list is scrolled to`);
    const values = await driver.executeScript(
      "return [...document.querySelectorAll(arguments[0])].map((row) => row.getAttribute(arguments[1]));",
      rowCss,
      attribute,
    );
    for (const value of values) reached.add(value);
    if (atEnd) break;
    atEnd = await driver.executeScript(
      "const box = window.__rowScroller; const before = box.scrollTop; box.scrollTop += box.clientHeight * 0.8; return box.scrollTop === before;",
    );
  }
  return reached;
}

// Submits the sign-in form with the texts given and waits for its outcome: "shell" once the
// frame is shown, otherwise the message the screen shows.
export async function trySignIn(app, username, password) {
  const { driver } = app;
  await driver.wait(until.elementLocated(By.id("login-username")), 15000);
  await replaceText(app, "#login-username", username);
  await replaceText(app, "#login-password", password);
  await driver.findElement(By.css(".login-submit")).click();
  let outcome;
  await driver.wait(
    async () => {
      outcome = await driver.executeScript(`
        if (document.querySelector('.app-container')) return 'shell';
        const button = document.querySelector('.login-submit');
        const message = document.querySelector('.login-message');
        return button && !button.disabled && message ? message.textContent : null;`);
      return outcome !== null;
    },
    15000,
    `sign-in of ${JSON.stringify(username)} gave no outcome`,
  );
  return outcome;
}

// Signs in through the real sign-in screen, as the tests' first-run administrator unless told
// otherwise (the test build's password is "test-admin-pass").
export async function signIn(app, username = "admin", password = "test-admin-pass") {
  const outcome = await trySignIn(app, username, password);
  if (outcome !== "shell") throw new Error(`sign-in of ${username} was refused: ${outcome}`);
  await app.driver.wait(until.elementLocated(By.css(".app-container .sidebar")), 15000, "sign-in did not reach the shell");
  await startBannerWatch(app);
}

// Logs out through the header's button, answering its question with OK.
export async function logout(app) {
  const before = app.dialogs.requests().length;
  app.dialogs.queue("Ok");
  await app.driver.findElement(By.css(".logout-button")).click();
  await app.dialogs.waitForRequests(before + 1);
  await app.driver.wait(until.elementLocated(By.id("login-username")), 10000);
}

// The dialog request number `count` (1-based), once it has been made.
export async function waitForDialog(app, count) {
  return (await app.dialogs.waitForRequests(count))[count - 1];
}

// The veil the dialog found by `dialogCss` is drawn over: the shade of the layer over the whole
// window that holds it (the dialog itself for a document), and whether it covers the window.
export async function veilOf(app, dialogCss) {
  return app.driver.executeScript(
    `const dialog = document.querySelector(arguments[0]);
     let veil = dialog;
     while (veil && getComputedStyle(veil).position !== "fixed") veil = veil.parentElement;
     if (!veil) return { shade: null, covers: false };
     const box = veil.getBoundingClientRect();
     return {
       shade: getComputedStyle(veil).backgroundColor,
       covers: box.left <= 0 && box.top <= 0 && box.right >= window.innerWidth && box.bottom >= window.innerHeight,
     };`,
    dialogCss,
  );
}

// Opens a view from the sidebar, named by its view key or its menu label, opening the sections
// until its entry shows, and waits until the page area has mounted it.
export async function openView(app, viewKeyOrLabel) {
  const { driver } = app;
  const { allNavEntries } = await pageNavigation();
  const viewKey = allNavEntries.find((entry) => entry.label.trim() === viewKeyOrLabel)?.viewKey ?? viewKeyOrLabel;
  const entry = By.css(`.sidebar [data-view-key="${viewKey}"]`);
  // An entry of a folded section may be in the page but not shown.
  const shown = async () => {
    const [found] = await driver.findElements(entry);
    return found !== undefined && (await found.isDisplayed());
  };
  if (!(await shown())) {
    const sections = await driver.findElements(By.css(".nav-section[data-open=false] .nav-section-header"));
    for (const header of sections) {
      await header.click();
      if (await shown()) break;
    }
  }
  await clickInScrolledBox(app, await driver.findElement(entry));
  await driver.wait(until.elementLocated(By.css(`.dashboard-view[data-view-key="${viewKey}"]`)), 5000, `the view ${viewKey}`);
  await startBannerWatch(app);
}

// The page's own role table (ui/shell/navigation.ts): every menu entry in display order with
// its view key, label and roles. Read from the source, so the tests follow it.
let navigationModule;
export async function pageNavigation() {
  if (!navigationModule) {
    // The module imports types only, so with its types stripped it stands alone.
    const file = join(repoRoot, "ui/shell/navigation.ts");
    const { code } = await transformWithOxc(readFileSync(file, "utf8"), file);
    navigationModule = await import(`data:text/javascript;base64,${Buffer.from(code).toString("base64")}`);
  }
  return navigationModule;
}

// The [view key, label] entries the page's role table offers a role, in display order.
export async function menuOf(role) {
  const { allNavEntries } = await pageNavigation();
  return allNavEntries.filter((entry) => entry.roles.includes(role)).map((entry) => [entry.viewKey, entry.label.trim()]);
}

// The icons on screen that draw nothing of their own, by class: an icon whose class has no rule
// in the page's sheet, or whose character its face lacks. Such a character is drawn as the face
// draws one that no font has, the same picture whatever it is: `absent` is one, and an icon the
// face does have (`present`) must draw otherwise, or the measure proves nothing.
export async function iconsWithoutGlyphs(app, { absent = "\u{10fffd}", present = "\uf007" } = {}) {
  return app.driver.executeAsyncScript(
    `const [absent, present, done] = arguments;
     (async () => {
       const canvas = document.createElement("canvas");
       canvas.width = canvas.height = 48;
       const context = canvas.getContext("2d", { willReadFrequently: true });
       const picture = async (font, text) => {
         await document.fonts.load(font, text);
         context.clearRect(0, 0, 48, 48);
         context.font = font;
         context.fillText(text, 4, 40);
         return context.getImageData(0, 0, 48, 48).data.join();
       };
       const drawsNothing = async (weight, family, text) =>
         (await picture(weight + " 36px " + family, text)) === (await picture(weight + " 36px " + family, absent));
       const missing = [];
       if (await drawsNothing("900", '"Font Awesome 6 Free"', present)) missing.push("the measure sees no icon at all");
       for (const icon of document.querySelectorAll("i[class*='fa-']")) {
         const style = getComputedStyle(icon, "::before");
         const text = style.content === "none" ? "" : style.content.replace(/^"|"$/g, "");
         if (text === "" || (await drawsNothing(style.fontWeight, style.fontFamily, text))) missing.push(icon.className);
       }
       return missing;
     })().then(done, (error) => done(["the check failed: " + error]));`,
    absent,
    present,
  );
}

// The banner's text, read in one script: a banner that times out between finding it and reading
// it would otherwise fail the read as a stale element.
export async function bannerText(app, rootCss) {
  return app.driver.executeScript(
    "const banner = document.querySelector(arguments[0] + ' .status-banner'); return banner ? banner.innerText.trim() : '';",
    rootCss,
  );
}

// Banners go away on a timer of a few seconds, and on a loaded machine a banner can come and go
// between two polls. A watcher in the page writes down each banner text as it appears (with the
// elements it stood in, to tell views apart); the waits read that record as well as the screen.
// It is set up when the shell opens and whenever a view is opened.
const watchBanners = `
  if (window.__bannerRecord) return;
  const record = (window.__bannerRecord = { entries: [], read: 0 });
  const note = () => {
    for (const banner of document.querySelectorAll(".status-banner")) {
      const text = banner.innerText.trim();
      if (banner.__recordedText === text) continue;
      banner.__recordedText = text;
      if (text === "") continue;
      const ancestors = [];
      for (let element = banner.parentElement; element; element = element.parentElement) ancestors.push(element);
      record.entries.push({ text, ancestors });
      if (record.entries.length > 200) {
        record.entries.shift();
        record.read = Math.max(record.read - 1, 0);
      }
    }
  };
  new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
  note();`;

async function startBannerWatch(app) {
  await app.driver.executeScript(watchBanners);
}

// True once the banner inside the root reads the text, now or at any moment since the last wait
// that succeeded; the record's entries up to the match are then spent.
const bannerSeen = `
  const [root, expected, partial] = arguments;
  const matches = (text) => (partial ? text.includes(expected) : text === expected);
  const record = window.__bannerRecord;
  const banner = document.querySelector(root + " .status-banner");
  const now = banner ? banner.innerText.trim() : "";
  if (matches(now)) {
    if (record) record.read = record.entries.length;
    return { seen: true, now };
  }
  for (let index = record ? record.read : 0; record && index < record.entries.length; index++) {
    const entry = record.entries[index];
    if (matches(entry.text) && entry.ancestors.some((element) => element.matches(root))) {
      record.read = index + 1;
      return { seen: true, now };
    }
  }
  return { seen: false, now };`;

// Waits until the banner inside `rootCss` reads `expected` (or, with `{ partial: true }`, holds it).
export async function waitForBanner(app, rootCss, expected, { partial = false, timeout = 10000 } = {}) {
  let last;
  await app.driver
    .wait(async () => {
      const { seen, now } = await app.driver.executeScript(bannerSeen, rootCss, expected, partial);
      last = now;
      return seen;
    }, timeout)
    .catch(() => {
      throw new Error(`banner "${expected}" did not show; it read "${last}"`);
    });
}

// Waits until no banner shows inside `rootCss`. A banner that goes by its timer moves what is
// below it; a click sent while it goes can land beside its target, so a step that clicks there
// waits for the quiet first.
export async function waitForBannerToClear(app, rootCss, timeout = 6000) {
  await app.driver.wait(async () => (await bannerText(app, rootCss)) === "", timeout, `the banner in ${rootCss} to clear`);
}

// Resolves once the page has drawn two more frames: what a step changed is on the screen.
export async function framesDrawn(app) {
  await app.driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
}

// Waits until the page has handled what it was last asked: every dialog asked has taken its
// queued answer, nothing is loading or saving (the marks the shared data and busy hooks keep
// on the document), two frames have been drawn, and a host call made after that has come back.
// A step that must change nothing is checked after this, so that a fault which acts late has
// acted by then, where a fixed pause would let it pass.
export async function pageSettled(app, timeout = 15000) {
  await app.dialogs.waitForAnswersTaken(timeout);
  await app.driver.wait(
    async () => app.driver.executeScript("return document.querySelector('[data-loading=\"true\"], [data-saving=\"true\"]') === null"),
    timeout,
    "the page to finish loading and saving",
  );
  const answer = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     requestAnimationFrame(() => requestAnimationFrame(() => {
       setTimeout(() => window.hostBridge.invoke("plugin:sql|load", { db: "sqlite:quelna_production.db" })
         .then(() => done(true), (error) => done(String(error))), 0);
     }));`,
  );
  assert.equal(answer, true, "the host call after the frames");
}

// Pastes the clipboard into a field the test adds to the page, and answers what arrived: the
// text goes through the display's real clipboard, as a user's paste does.
export async function pasteClipboard(app) {
  await app.driver.executeScript(`const area = document.createElement("textarea");
    area.id = "paste-probe"; area.style.cssText = "position:fixed;top:0;left:0;width:300px;height:100px;z-index:100000";
    document.body.appendChild(area);`);
  const area = await app.driver.findElement(By.id("paste-probe"));
  await area.click();
  await area.sendKeys(Key.chord(Key.CONTROL, "v"));
  await app.driver.wait(async () => app.driver.executeScript(`return document.getElementById("paste-probe").value !== ""`), 5000).catch(() => {});
  return app.driver.executeScript(
    `const area = document.getElementById("paste-probe"); const text = area.value; area.remove(); return text;`,
  );
}

// Keeps a copy of everything the page writes to its diagnostic console from now on, for
// consoleEntries to read: each entry is the call's level and its arguments as texts.
export async function recordConsole(app) {
  await app.driver.executeScript(`
    if (window.__consoleEntries) return;
    window.__consoleEntries = [];
    for (const level of ["log", "info", "warn", "error", "debug"]) {
      const original = console[level].bind(console);
      console[level] = (...args) => {
        window.__consoleEntries.push({ level, args: args.map((arg) => arg instanceof Error ? String(arg) : typeof arg === "string" ? arg : JSON.stringify(arg)) });
        original(...args);
      };
    }`);
}

export async function consoleEntries(app) {
  return app.driver.executeScript("return window.__consoleEntries ?? []");
}

// The scripted native dialogs, taken one after another: each step waits for the next request,
// checks its kind and answers it.
export function dialogSteps(app) {
  let answered = app.dialogs.requests().length;
  return {
    // The next request, once it is shown, still unanswered.
    async waiting(kind) {
      const request = (await app.dialogs.waitForRequests(answered + 1))[answered];
      assert.equal(request.kind, kind, `dialog ${answered + 1}: ${JSON.stringify(request)}`);
      return request;
    },
    async next(kind, answer) {
      const request = await this.waiting(kind);
      answered += 1;
      app.dialogs.queue(answer);
      return request;
    },
    // Nothing more is asked or shown once the page has handled the last answer.
    async none(what) {
      await pageSettled(app);
      assert.deepEqual(app.dialogs.requests().slice(answered), [], what);
    },
  };
}

// The program's default window and a large one: every view is checked in both.
export const windowSizes = [
  { width: 800, height: 600 },
  { width: 1280, height: 800 },
];

// Waits until the window's inner width is the one asked for (give or take the frame).
export async function waitForWidth(driver, width) {
  await driver.wait(
    async () => Math.abs((await driver.executeScript("return window.innerWidth")) - width) <= 20,
    5000,
    `the window did not take the width ${width}`,
  );
}

// Runs `check(size)` in each of the window sizes, once the page has taken it, and gives the
// window its size back after.
export async function atBothWindowSizes(app, check) {
  const { driver } = app;
  const original = await driver.manage().window().getRect();
  try {
    for (const size of windowSizes) {
      await driver.manage().window().setRect(size);
      await waitForWidth(driver, size.width);
      // A layout that follows the width (a resize observer) redraws in the next frames.
      await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
      await check(size);
    }
  } finally {
    await driver.manage().window().setRect({ width: original.width, height: original.height });
  }
}

// Whether an element's own text is cut, as the source of a function for a page script: drawn
// on one line that ends in an ellipsis with more text than shows, or clamped to a number of
// lines with more lines than show.
export const isTextCutSource = `(element) => {
  const style = getComputedStyle(element);
  const oneLine = style.textOverflow === "ellipsis" && style.overflowX !== "visible" && element.scrollWidth > element.clientWidth + 1;
  const clamp = style.webkitLineClamp;
  const lines = clamp !== undefined && clamp !== "" && clamp !== "none" && element.scrollHeight > element.clientHeight + 1;
  return (oneLine || lines) && element.textContent.trim() !== "";
}`;

// The elements inside `rootCss` whose own text is cut (see isTextCutSource). Those matching a
// selector of `allowed` (the few texts the screen cuts on purpose) are left out. Each is
// answered as its tag and classes with the start of its text.
export async function textsCut(app, rootCss = "body", allowed = []) {
  return app.driver.executeScript(
    `const [rootCss, allowed] = arguments;
     const isTextCut = ${isTextCutSource};
     const cut = [];
     for (const root of document.querySelectorAll(rootCss)) {
       for (const element of [root, ...root.querySelectorAll("*")]) {
         if (allowed.some((selector) => element.matches(selector))) continue;
         if (isTextCut(element)) cut.push(element.tagName.toLowerCase() + "." + String(element.className).trim().split(/\\s+/).join(".") + " " + JSON.stringify(element.textContent.trim().slice(0, 40)));
       }
     }
     return cut;`,
    rootCss,
    allowed,
  );
}

// The choices inside `rootCss` narrower than their longest entry, by name: such a choice shows
// its entry cut.
export async function choicesCut(app, rootCss) {
  return app.driver.executeScript(
    `const cut = [];
     for (const select of document.querySelectorAll(arguments[0] + " select")) {
       const shown = select.getBoundingClientRect().width;
       const width = select.style.width;
       select.style.width = "max-content";
       const needed = select.getBoundingClientRect().width;
       select.style.width = width;
       if (needed > shown + 0.5) cut.push(select.name + " " + Math.round(shown) + " < " + Math.round(needed));
     }
     return cut;`,
    rootCss,
  );
}

// Where a register view's form panel and list panel stand: their rectangles in the window.
export async function registerColumns(app, rootCss) {
  return app.driver.executeScript(
    `const box = (which) => {
       const rect = document.querySelector(arguments[0] + ' [data-register="' + which + '"]').getBoundingClientRect();
       return { left: rect.left, top: rect.top, width: rect.width, bottom: rect.bottom };
     };
     return { form: box("form"), list: box("list") };`,
    rootCss,
  );
}

// The source of a page-script function `picture(font, text)`: it draws `text` alone, in `font`
// once that is loaded, on a canvas `width` pixels wide and 64 high from `left`, and answers its
// pixels, so that two drawings can be compared.
export function textPictureSource(width, left) {
  return `(() => {
    const canvas = document.createElement("canvas");
    canvas.width = ${width};
    canvas.height = 64;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    return async (font, text) => {
      await document.fonts.load(font, text);
      context.clearRect(0, 0, canvas.width, canvas.height);
      context.font = font;
      context.fillText(text, ${left}, 44);
      return context.getImageData(0, 0, canvas.width, canvas.height).data.join();
    };
  })()`;
}

// The letters of the texts on screen that are drawn as boxes, for each element `css` selects:
// every letter (spaces and joiners aside) is drawn alone on a canvas in its element's own font
// and compared with a character that no font has, which the engine draws as the box of the
// element's first face. A letter whose picture is that box has no face that draws it. Two
// controls keep the measure honest: two characters that no font has must draw the same box
// (or a box would not be one picture), and a Latin letter must draw otherwise. Answers
// [{ text, boxes }] for the elements with boxes, and the controls' failures as texts.
export async function textsWithoutGlyphs(app, css, { absent = ["\u{10fffd}", "\u{10fffc}"], present = "A" } = {}) {
  return app.driver.executeAsyncScript(
    `const [css, absent, present, done] = arguments;
     (async () => {
       const picture = ${textPictureSource(96, 16)};
       const elements = Array.from(document.querySelectorAll(css));
       if (elements.length === 0) return ["nothing on the page matches " + css];
       const failures = [];
       const boxesOf = new Map();
       for (const element of elements) {
         const style = getComputedStyle(element);
         const font = [style.fontStyle, style.fontWeight, "32px", style.fontFamily].join(" ");
         if (!boxesOf.has(font)) {
           const box = await picture(font, absent[0]);
           if (box !== (await picture(font, absent[1]))) failures.push("two missing characters draw differently in " + font);
           if (box === (await picture(font, present))) failures.push("the measure sees no letter at all in " + font);
           boxesOf.set(font, box);
         }
         const box = boxesOf.get(font);
         const text = element.innerText.trim();
         const boxes = [];
         for (const letter of new Set(text.replace(/[\\s\\p{Cf}]/gu, ""))) if ((await picture(font, letter)) === box) boxes.push(letter);
         if (boxes.length > 0) failures.push({ text, boxes: boxes.join(" ") });
       }
       return failures;
     })().then(done, (error) => done(["the check failed: " + error]));`,
    css,
    absent,
    present,
  );
}

// Another program (the sqlite3 shell) takes the database's write lock and keeps it until
// `release`: the program's next write waits on it (up to its busy timeout) while its readers
// go on, as they do beside a writer in WAL mode.
export async function holdWriteLock(databasePath) {
  // -bail: a BEGIN that fails ends the shell before it can say "locked".
  const holder = spawn("sqlite3", ["-bail", databasePath], { stdio: ["pipe", "pipe", "pipe"] });
  const exited = new Promise((done) => holder.on("exit", done));
  let output = "";
  const locked = new Promise((taken, failed) => {
    holder.stdout.on("data", (chunk) => {
      output += chunk;
      if (output.includes("locked")) taken();
    });
    holder.stderr.on("data", (chunk) => failed(new Error(`sqlite3: ${chunk}`)));
    void exited.then(() => failed(new Error("sqlite3 ended before it took the write lock")));
  });
  // The shell waits for a write of the program's own that holds the lock at that moment.
  holder.stdin.write(".timeout 10000\nBEGIN IMMEDIATE;\n.print locked\n");
  let timer;
  const late = new Promise((_, failed) => (timer = setTimeout(() => failed(new Error("the write lock was not taken in 15 s")), 15000)));
  try {
    await Promise.race([locked, late]);
  } catch (error) {
    holder.kill();
    throw error;
  } finally {
    clearTimeout(timer);
  }
  return {
    async release() {
      holder.stdin.end("ROLLBACK;\n.quit\n");
      await exited;
    },
    kill: () => holder.kill(),
  };
}

// Waits until a write started by the user's action is under way (the page's own mark).
export async function waitForSaveUnderWay(app, timeout = 10000) {
  await app.driver.wait(
    async () => app.driver.executeScript("return document.documentElement.dataset.saving === 'true'"),
    timeout,
    "a save under way",
  );
}
