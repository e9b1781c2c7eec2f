import { useLayoutEffect, useRef, useState } from "react";

// The scale at which a document of `naturalWidth` pixels fits the box it is shown in: below 1
// in a narrow window, never above 1. Follows the box as the window changes.
export function usePreviewScale<T extends HTMLElement>(naturalWidth: number) {
  const boxRef = useRef<T>(null);
  const [scale, setScale] = useState(1);
  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    const measure = () => {
      const width = box.clientWidth;
      setScale(width > 0 ? Math.min(1, width / naturalWidth) : 1);
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, [naturalWidth]);
  return { boxRef, scale };
}
