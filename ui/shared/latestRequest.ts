import { useEffect, useRef } from "react";

// Newest-request-wins: a view that may start a second load before the first has answered
// asks the gate before it applies an answer, so a slow old answer never overwrites a newer one.
export type LatestGate = {
  // Starts a request; the answer is current while no newer request has been started.
  next(): () => boolean;
  // Makes every request started so far stale (the view that started them is gone).
  invalidate(): void;
};

export function createLatestGate(): LatestGate {
  let newest = 0;
  return {
    next() {
      const mine = ++newest;
      return () => mine === newest;
    },
    invalidate() {
      newest++;
    },
  };
}

// One gate for the life of a component; answers arriving after it unmounts are stale.
export function useLatestGate(): LatestGate {
  const gate = useRef<LatestGate | null>(null);
  if (gate.current === null) gate.current = createLatestGate();
  useEffect(() => {
    const current = gate.current!;
    return () => current.invalidate();
  }, []);
  return gate.current;
}
