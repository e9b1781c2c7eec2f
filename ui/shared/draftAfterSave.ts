// What an add form holds once its save has ended. The save took the values the form held at the
// submit; while it ran, the user may have gone on typing the next entry. A field still holding
// what was saved starts afresh; a field typed or chosen since keeps what is in it, so nothing
// entered during a save is lost with the entry before it.
export function draftAfterSave<Draft extends object>(current: Draft, saved: Draft, fresh: Draft): Draft {
  let next = current;
  for (const key of Object.keys(fresh) as (keyof Draft)[]) {
    if (!Object.is(current[key], saved[key]) || Object.is(current[key], fresh[key])) continue;
    if (next === current) next = { ...current };
    next[key] = fresh[key];
  }
  return next;
}

// Whether anything in the form differs from what was saved: the user went on with the next entry.
export function typedSinceSave<Draft extends object>(current: Draft, saved: Draft): boolean {
  return (Object.keys(saved) as (keyof Draft)[]).some((key) => !Object.is(current[key], saved[key]));
}
