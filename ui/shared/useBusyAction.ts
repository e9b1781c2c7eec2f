import { useCallback, useRef, useState } from "react";
import { trackWork } from "./workMarks";

export type BusyAction = {
  // True while an action started here is under way (disable its button).
  busy: boolean;
  // Runs the work unless one is already under way; a second click, submit or Enter in the
  // same moment runs nothing and answers undefined.
  run<T>(work: () => Promise<T>): Promise<T | undefined>;
};

// A form's busy flag. The flag is set before the work's first await, so two events that
// arrive before React draws again cannot both start it.
export function useBusyAction(): BusyAction {
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const run = useCallback(async <T,>(work: () => Promise<T>): Promise<T | undefined> => {
    if (running.current) return undefined;
    running.current = true;
    setBusy(true);
    try {
      return await trackWork("saving", work());
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, []);
  return { busy, run };
}
