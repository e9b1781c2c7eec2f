import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { withDatabase } from "../../shared/database";
import { trackWork } from "../../shared/workMarks";
import { saveTick } from "./syllabusData";
import { createKeyedQueue } from "./syllabusRules";

export type Progress = {
  // The batch whose topics are shown (null: none).
  batchId: number | null;
  course: string;
  topics: string[];
  // As stored when the batch was loaded.
  ticks: Record<string, boolean>;
};

type TopicTicks = {
  // The ticks on screen for the batch shown.
  shown: Record<string, boolean>;
  flip(topic: string): void;
  // Waits for every write still under way; true when all writes since the last call worked.
  settle(): Promise<boolean>;
  // Waits for every write still under way, and tells nothing.
  idle(): Promise<void>;
};

const tickKey = (batchId: number, topic: string) => `${batchId}\u0000${topic}`;

// Each click flips the tick on screen at once and saves it. The writes of one topic are kept in
// click order; when the last of them has settled, the screen shows what the store holds (the
// old state again after a refused write). Answers for a batch no longer shown are dropped.
export function useTopicTicks(progress: Progress, onWriteFailure: (error: unknown) => void): TopicTicks {
  const [shownFor, setShownFor] = useState(progress);
  const [shown, setShown] = useState(progress.ticks);
  if (shownFor !== progress) {
    setShownFor(progress);
    setShown(progress.ticks);
  }

  // The ticks a click flips, with the batch they were drawn for. Two clicks may arrive before
  // React draws again: each flips what the one before it left.
  const shownNow = useRef({ progress, ticks: shown });
  const queue = useRef(createKeyedQueue()).current;
  const stored = useRef(new Map<string, boolean>());
  // Per topic, the number of the newest click: only the newest write's answer redraws.
  const newestClick = useRef(new Map<string, number>());
  const failures = useRef(0);
  // Every write with its answer handled, until it has settled.
  const writes = useRef(new Set<Promise<void>>());
  const current = useRef(progress);
  const failureRef = useRef(onWriteFailure);
  // Set as soon as the page is drawn, all in one place: a click that lands the moment a batch's
  // ticks are drawn, before any passive effect has run, acts on that batch and flips the ticks
  // it sees. A batch loaded afresh starts from its own stored ticks.
  useLayoutEffect(() => {
    if (current.current !== progress) stored.current = new Map();
    current.current = progress;
    shownNow.current = { progress, ticks: shown };
    failureRef.current = onWriteFailure;
  });

  const flip = useCallback(
    (topic: string) => {
      const { batchId, ticks } = current.current;
      if (batchId === null) return;
      const key = tickKey(batchId, topic);
      const ticksSeen = shownNow.current.progress === current.current ? shownNow.current.ticks : ticks;
      const next = !(ticksSeen[topic] ?? false);
      shownNow.current = { progress: current.current, ticks: { ...ticksSeen, [topic]: next } };
      const click = (newestClick.current.get(key) ?? 0) + 1;
      newestClick.current.set(key, click);
      setShown((ticksShown) => ({ ...ticksShown, [topic]: next }));
      const write = queue
        .run(key, () => withDatabase((db) => saveTick(db, batchId, topic, next)))
        .then(
          () => {
            stored.current.set(key, next);
          },
          (error: unknown) => {
            failures.current += 1;
            failureRef.current(error);
          },
        )
        .finally(() => {
          if (newestClick.current.get(key) !== click || current.current.batchId !== batchId) return;
          const storedTick = stored.current.get(key) ?? ticks[topic] ?? false;
          setShown((ticksShown) => ({ ...ticksShown, [topic]: storedTick }));
        });
      void trackWork("saving", write);
      writes.current.add(write);
      void write.finally(() => writes.current.delete(write));
    },
    [queue],
  );

  const settle = useCallback(async () => {
    await Promise.all([...writes.current]);
    const allWorked = failures.current === 0;
    failures.current = 0;
    return allWorked;
  }, []);

  const idle = useCallback(async () => {
    await Promise.all([...writes.current]);
  }, []);

  return { shown, flip, settle, idle };
}
