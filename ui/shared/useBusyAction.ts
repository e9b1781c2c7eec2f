import { useCallback, useRef, useState } from "react";
import { createSingleFlight } from "./singleFlight";
import { trackWork } from "./workMarks";

export type BusyAction = {
  // True while an action started here is under way (disable its button).
  busy: boolean;
  // Runs the work unless one is already under way; a second click, submit or Enter in the
  // same moment runs nothing and answers undefined.
  run<T>(work: () => Promise<T>): Promise<T | undefined>;
};

// A form's busy flag over a single flight (see singleFlight.ts).
export function useBusyAction(): BusyAction {
  const flight = useRef(createSingleFlight()).current;
  const [busy, setBusy] = useState(false);
  const run = useCallback(
    <T,>(work: () => Promise<T>): Promise<T | undefined> =>
      flight.run(async () => {
        setBusy(true);
        try {
          return await trackWork("saving", work());
        } finally {
          setBusy(false);
        }
      }),
    [flight],
  );
  return { busy, run };
}
