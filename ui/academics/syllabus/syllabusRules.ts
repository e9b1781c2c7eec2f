// The syllabus tracker's pure rules: a batch's topics, its share completed, and the order of
// the writes that save the ticks.

// Every batch gets these while its course has no readable brief (as on this system's schema).
export const defaultSyllabusTopics = [
  "Core Architecture Overview",
  "Fundamental Operators",
  "Data Structure Objects",
  "Terminal Interface Debugging",
  "Final Practical Assessment",
] as const;

// A brief is the topic names separated by commas; blanks around a name and empty pieces are
// dropped. A brief with no name left gives the default topics.
export function topicsFromBrief(brief: unknown): string[] {
  const names = typeof brief === "string" ? brief.split(",").map((piece) => piece.trim()).filter((piece) => piece !== "") : [];
  return names.length > 0 ? names : [...defaultSyllabusTopics];
}

// Only the listed topics count: a stored tick of a topic no longer in the brief does not.
export function completionPercent(topics: readonly string[], completed: Readonly<Record<string, boolean>>): number {
  if (topics.length === 0) return 0;
  const done = topics.filter((topic) => completed[topic] === true).length;
  return Math.round((done / topics.length) * 100);
}

export type Colours = { background: string; color: string };

// Green only when every topic is done.
export function completionColours(percent: number): Colours {
  return percent === 100 ? { background: "#dcfce7", color: "#15803d" } : { background: "#e0f2fe", color: "#0369a1" };
}

export type KeyedQueue = {
  // Runs the work after every earlier work of the same key has settled; other keys run freely.
  run<T>(key: string, work: () => Promise<T>): Promise<T>;
};

// Quick clicks on one topic start several writes; kept in click order, the last one written
// is the last one clicked, so the store ends as the screen shows it.
export function createKeyedQueue(): KeyedQueue {
  const tails = new Map<string, Promise<unknown>>();
  return {
    run(key, work) {
      const previous = tails.get(key) ?? Promise.resolve();
      const result = previous.then(work, work);
      const settled = result.then(
        () => undefined,
        () => undefined,
      );
      tails.set(key, settled);
      void settled.then(() => {
        // The last work of the key leaves no tail behind.
        if (tails.get(key) === settled) tails.delete(key);
      });
      return result;
    },
  };
}
