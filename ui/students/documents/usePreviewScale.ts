import { useLayoutEffect, useState } from "react";

// The scale a document `naturalWidth` pixels wide is shown at in a window `windowWidth` pixels
// wide, leaving `margin` pixels beside it: min(1, (window width − margin) ÷ natural width). It
// shrinks to fit a narrow window and is never enlarged; a window too narrow for any of it still
// shows a sliver rather than nothing.
export function previewScale(windowWidth: number, naturalWidth: number, margin: number): number {
  const room = windowWidth - margin;
  if (!(room > 0) || !(naturalWidth > 0)) return 0.05;
  return Math.max(0.05, Math.min(1, room / naturalWidth));
}

// previewScale for the window as it is, following it as it changes.
export function usePreviewScale(naturalWidth: number, margin: number) {
  const [scale, setScale] = useState(() => previewScale(window.innerWidth, naturalWidth, margin));
  useLayoutEffect(() => {
    const measure = () => setScale(previewScale(window.innerWidth, naturalWidth, margin));
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [naturalWidth, margin]);
  return scale;
}
