import { useCallback, useRef, useState } from "react";

// A value that belongs to one loaded sheet (the marks clicked on it, the totals read again after
// its save). It starts from the sheet, and another sheet arriving starts it afresh, so nothing
// set on one course's or day's sheet can show on another's. A change aimed at a sheet that is
// no longer on screen is dropped.
export function useSheetValue<S, T>(sheet: S, start: (sheet: S) => T): [T, (of: S, next: (current: T) => T) => void] {
  const [held, setHeld] = useState<{ sheet: S; value: T } | null>(null);
  const onScreen = useRef(sheet);
  onScreen.current = sheet;
  const value = held !== null && held.sheet === sheet ? held.value : start(sheet);

  const change = useCallback(
    (of: S, next: (current: T) => T) => {
      if (of !== onScreen.current) return;
      setHeld((previous) => ({ sheet: of, value: next(previous !== null && previous.sheet === of ? previous.value : start(of)) }));
    },
    [start],
  );
  return [value, change];
}
