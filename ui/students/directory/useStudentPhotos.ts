import { useCallback, useEffect, useRef, useState } from "react";
import { withDatabase } from "../../shared/database";
import { selectStudentPhotos } from "./directoryData";

export type StudentPhotos = {
  // The photos loaded so far, by student id ("" for a student found without one).
  photos: ReadonlyMap<number, string>;
  // Asks for a student's photo; ids asked for together are read in one statement.
  request(id: number): void;
  // Withdraws a request not yet sent (the avatar left the screen before its photo was read).
  withdraw(id: number): void;
  // Puts a photo the page already holds (a newly saved one) in place of the stored copy.
  remember(id: number, photo: string): void;
};

const idsPerStatement = 60;
// Requests wait until the list has stood still this long, so rows that only flash past while
// the user types or scrolls cost nothing.
const settleMs = 120;

// The directory's photos, read only for the students whose avatar, profile or edit form is on
// screen: the photos are most of the students table's bytes, and reading them all made the
// list wait for every one.
export function useStudentPhotos(): StudentPhotos {
  const [photos, setPhotos] = useState<ReadonlyMap<number, string>>(() => new Map());
  const asked = useRef(new Set<number>());
  const waiting = useRef<number[]>([]);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (timer.current !== null) clearTimeout(timer.current);
    };
  }, []);

  const readWaiting = useCallback(async () => {
    timer.current = null;
    while (waiting.current.length > 0) {
      const ids = waiting.current.splice(0, idsPerStatement);
      try {
        const rows = await withDatabase((db) => selectStudentPhotos(db, ids));
        if (!mounted.current) return;
        setPhotos((current) => {
          const next = new Map(current);
          // A photo the page put in place meanwhile is newer than the stored one read here.
          for (const row of rows) if (!next.has(row.id)) next.set(row.id, typeof row.photo === "string" ? row.photo : "");
          for (const id of ids) if (!next.has(id)) next.set(id, "");
          return next;
        });
      } catch (error) {
        // Not loaded: the avatars keep their icon and may be asked for again.
        for (const id of ids) asked.current.delete(id);
        console.warn("Could not read student photos:", error);
      }
    }
  }, []);

  const request = useCallback(
    (id: number) => {
      if (asked.current.has(id)) return;
      asked.current.add(id);
      waiting.current.push(id);
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = setTimeout(() => void readWaiting(), settleMs);
    },
    [readWaiting],
  );

  const withdraw = useCallback((id: number) => {
    const at = waiting.current.indexOf(id);
    if (at < 0) return;
    waiting.current.splice(at, 1);
    asked.current.delete(id);
  }, []);

  const remember = useCallback((id: number, photo: string) => {
    asked.current.add(id);
    setPhotos((current) => new Map(current).set(id, photo));
  }, []);

  return { photos, request, withdraw, remember };
}
