// One piece of work at a time: a second start while one runs is refused (it answers undefined
// and runs nothing). The flag is set before the work's first await, so two events that arrive
// before anything is drawn again cannot both start it.
export type SingleFlight = {
  readonly running: boolean;
  run<T>(work: () => Promise<T>): Promise<T | undefined>;
};

export function createSingleFlight(): SingleFlight {
  let running = false;
  return {
    get running() {
      return running;
    },
    async run<T>(work: () => Promise<T>): Promise<T | undefined> {
      if (running) return undefined;
      running = true;
      try {
        return await work();
      } finally {
        running = false;
      }
    },
  };
}

// The window shows one question or message at a time, and a click that asks one stands for
// one intent: while the question it asked is open, a second click that would ask (the second
// half of a double click, a trash button of another row, Logout) asks nothing. Page-wide,
// since the question box is modal for the whole window.
const openQuestion = createSingleFlight();

export function askingOnce<T>(ask: () => Promise<T>): Promise<T | undefined> {
  return openQuestion.run(ask);
}
