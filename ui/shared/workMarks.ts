// Work under way in the page, shown on one element as `data-loading="true"` while any view's
// data is being read and `data-saving="true"` while a write started by a user's action runs.
// A reader outside the page (the end-to-end tests) can so tell when what the page shows is
// final, whichever view is open, without a mark of each view's own.

export type WorkKind = "loading" | "saving";

export type WorkMarks = {
  // Marks the work under way until it settles (also when it fails); answers the work itself.
  track<T>(kind: WorkKind, work: Promise<T>): Promise<T>;
};

export function createWorkMarks(element: { dataset: DOMStringMap }): WorkMarks {
  const underWay: Record<WorkKind, number> = { loading: 0, saving: 0 };
  const count = (kind: WorkKind, step: 1 | -1) => {
    underWay[kind] += step;
    if (underWay[kind] > 0) element.dataset[kind] = "true";
    else delete element.dataset[kind];
  };
  return {
    async track(kind, work) {
      count(kind, 1);
      try {
        return await work;
      } finally {
        count(kind, -1);
      }
    },
  };
}

let pageMarks: WorkMarks | null = null;

// The page's own marks, on the document's root element (none where there is no document: the
// shared modules' unit tests).
export function trackWork<T>(kind: WorkKind, work: Promise<T>): Promise<T> {
  if (typeof document === "undefined") return work;
  pageMarks ??= createWorkMarks(document.documentElement);
  return pageMarks.track(kind, work);
}
