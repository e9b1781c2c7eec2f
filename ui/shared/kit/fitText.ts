import { useLayoutEffect, useRef } from "react";

// The smallest a figure is drawn, however narrow its card.
export const SMALLEST_FIGURE_PX = 12;

// The font size at which a text `contentWidth` wide at `basePx` fits a box `boxWidth` wide: the
// base size when it fits already, otherwise the base scaled down (to a whole pixel) by how much
// it is too wide, never below the smallest.
export function fittedFontSize(basePx: number, contentWidth: number, boxWidth: number, smallestPx = SMALLEST_FIGURE_PX): number {
  if (!(contentWidth > boxWidth) || !(boxWidth > 0)) return basePx;
  return Math.max(smallestPx, Math.min(basePx, Math.floor((basePx * boxWidth) / contentWidth)));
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
      let size = fittedFontSize(basePx, element.scrollWidth, element.clientWidth);
      element.style.fontSize = `${size}px`;
      // Glyphs do not scale exactly with the size: step down until the text is inside.
      while (size > SMALLEST_FIGURE_PX && element.scrollWidth > element.clientWidth) {
        size -= 1;
        element.style.fontSize = `${size}px`;
      }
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
