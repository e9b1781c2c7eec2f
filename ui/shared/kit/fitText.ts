import { useLayoutEffect, useRef, type RefObject } from "react";

// Drawing a text smaller when it would not fit its room, in two kinds: a figure on a card
// shrinks only when its own text would reach past the card's edge; a long text in the fixed
// room of a printed document (a student's name) is tried at smaller sizes until its document
// holds it, down to a floor below which it would no longer read, and at the floor it keeps as
// many whole lines as there is room for. Both find their size with the one search below.

export type SizeRange = {
  largest: number;
  smallest: number;
  // Sizes are tried in steps of this many pixels.
  step: number;
};

// The largest size of the range for which `fits` holds, found by halving: `fits` must hold for
// every size below one that fits (a smaller text never needs more room). Answers the smallest
// size, and `fits: false`, when none does.
export function largestFittingSize({ largest, smallest, step }: SizeRange, fits: (size: number) => boolean): { size: number; fits: boolean } {
  const count = Math.max(0, Math.floor((largest - smallest) / step + 1e-9));
  const sizeAt = (index: number) => Math.round((smallest + index * step) * 100) / 100;
  if (fits(sizeAt(count))) return { size: sizeAt(count), fits: true };
  if (!fits(sizeAt(0))) return { size: sizeAt(0), fits: false };
  // fits(low) holds and fits(high) does not.
  let low = 0;
  let high = count;
  while (high - low > 1) {
    const middle = Math.floor((low + high) / 2);
    if (fits(sizeAt(middle))) low = middle;
    else high = middle;
  }
  return { size: sizeAt(low), fits: true };
}

// A figure on a card.

// The smallest a figure is drawn, however narrow its card.
export const SMALLEST_FIGURE_PX = 12;

// The font size at which a text `contentWidth` wide at `basePx` fits a box `boxWidth` wide: the
// base size when it fits already, otherwise the base scaled down (to a whole pixel) by how much
// it is too wide, never below the smallest.
export function fittedFontSize(basePx: number, contentWidth: number, boxWidth: number, smallestPx = SMALLEST_FIGURE_PX): number {
  if (!(contentWidth > boxWidth) || !(boxWidth > 0)) return basePx;
  return Math.max(smallestPx, Math.min(basePx, Math.floor((basePx * boxWidth) / contentWidth)));
}

// The size a figure is drawn at, from its text's width `contentWidth` at `basePx` in a box
// `boxWidth` wide: glyphs do not scale exactly with the size, so the scaled-down size is only the
// largest tried, and the size drawn is the largest whole size up to it at which `fits` holds
// (the text laid out at that size stays inside its box), never below the smallest.
export function fittedFigureSize(basePx: number, contentWidth: number, boxWidth: number, fits: (size: number) => boolean): number {
  const largest = fittedFontSize(basePx, contentWidth, boxWidth);
  return largestFittingSize({ largest, smallest: Math.min(SMALLEST_FIGURE_PX, largest), step: 1 }, fits).size;
}

// Draws an element's text at `basePx` and shrinks it only when the text itself would reach past
// the element's edge (a word too long to wrap, a figure in a narrow card); it is measured again
// whenever the text or the element's width changes.
export function useFittedFontSize<T extends HTMLElement>(basePx: number, text: string) {
  const ref = useRef<T>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const fit = () => {
      element.style.fontSize = `${basePx}px`;
      const size = fittedFigureSize(basePx, element.scrollWidth, element.clientWidth, (tried) => {
        element.style.fontSize = `${tried}px`;
        return element.scrollWidth <= element.clientWidth;
      });
      element.style.fontSize = `${size}px`;
    };
    fit();
    if (typeof ResizeObserver === "undefined") return;
    let width = element.clientWidth;
    const observer = new ResizeObserver(() => {
      // A change of height (the new size's own) needs no new measure.
      if (element.clientWidth === width) return;
      width = element.clientWidth;
      fit();
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [basePx, text]);
  return ref;
}

// A text in the fixed room of a document.

// How many lines of `lineHeight` a block `height` high holds, counting a line that is short by
// less than a pixel's rounding as whole.
export function linesIn(height: number, lineHeight: number): number {
  if (!(lineHeight > 0) || !(height > 0)) return 0;
  return Math.floor(height / lineHeight + 0.02);
}

// The lines a text of `size` keeps when `room` pixels are left for it, `lineHeight` being its
// line height as a multiple of the size: at least one, so the text never vanishes.
export function linesForRoom(room: number, size: number, lineHeight: number): number {
  return Math.max(1, linesIn(room, size * lineHeight));
}

// How far the content of `box` runs past the bottom of its content area, in the box's own
// pixels (0 when it stays inside): the lowest bottom of its children against its bottom edge
// less its padding and border. Measured from the drawn boxes, so a scaled preview measures
// the same as the document itself.
export function overflowBelow(box: HTMLElement): number {
  const outer = box.getBoundingClientRect();
  const scale = box.offsetHeight > 0 ? outer.height / box.offsetHeight : 1;
  const style = getComputedStyle(box);
  const inner = outer.bottom - (parseFloat(style.paddingBottom) + parseFloat(style.borderBottomWidth)) * scale;
  let lowest = -Infinity;
  for (const child of Array.from(box.children)) {
    const rect = child.getBoundingClientRect();
    if (rect.height === 0 && rect.width === 0) continue;
    const marginBottom = parseFloat(getComputedStyle(child).marginBottom) || 0;
    lowest = Math.max(lowest, rect.bottom + marginBottom * scale);
  }
  return lowest === -Infinity ? 0 : Math.max(0, (lowest - inner) / scale);
}

// The text's height in lines of its own line height.
export function linesOf(element: HTMLElement): number {
  const style = getComputedStyle(element);
  const lineHeight = parseFloat(style.lineHeight);
  const height = element.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  return Math.max(1, Math.round(height / lineHeight));
}

export type FitRule = SizeRange & {
  // The text's line height, as a multiple of its size.
  lineHeight: number;
  // Whether the document holds the text as it is now laid out at `size`.
  fits(text: HTMLElement, size: number): boolean;
  // At the floor, when the text still does not fit: the room in pixels left for it.
  roomAtFloor?(text: HTMLElement): number;
};

// Sets the text's size, and at the floor its line limit, straight on the element: the print
// and the PDF's renderer draw the element as it is laid out.
function setSize(text: HTMLElement, size: number, lines: number | null) {
  text.style.fontSize = `${size}px`;
  if (lines === null) {
    text.style.removeProperty("-webkit-line-clamp");
    text.style.removeProperty("max-height");
    text.removeAttribute("data-cut");
  } else {
    text.style.setProperty("-webkit-line-clamp", String(lines));
    const style = getComputedStyle(text);
    const frame =
      style.boxSizing === "border-box"
        ? parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) + parseFloat(style.borderTopWidth) + parseFloat(style.borderBottomWidth)
        : 0;
    text.style.maxHeight = `${lines * size * parseFloat(text.dataset.lineHeight ?? "1.15") + frame}px`;
    text.setAttribute("data-cut", "true");
  }
}

// Fits the text now: the largest size at which it fits, or the floor with the lines that fit.
export function fitText(text: HTMLElement, rule: FitRule): number {
  text.dataset.lineHeight = String(rule.lineHeight);
  const result = largestFittingSize(rule, (size) => {
    setSize(text, size, null);
    return rule.fits(text, size);
  });
  setSize(text, result.size, null);
  if (!result.fits) {
    const room = rule.roomAtFloor ? rule.roomAtFloor(text) : text.clientHeight;
    setSize(text, result.size, linesForRoom(room, result.size, rule.lineHeight));
  }
  text.dataset.fittedSize = String(result.size);
  return result.size;
}

// Fits the text whenever `content` changes, and again once the page's fonts are ready (a face
// that arrives later can be wider).
export function useFittedText(textRef: RefObject<HTMLElement | null>, rule: FitRule, content: unknown) {
  useLayoutEffect(() => {
    const text = textRef.current;
    if (!text) return;
    fitText(text, rule);
    let live = true;
    void document.fonts.ready.then(() => {
      if (live && textRef.current === text) fitText(text, rule);
    });
    return () => {
      live = false;
    };
    // The rule is a constant of the document that uses it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [content]);
}
