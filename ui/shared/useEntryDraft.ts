import { useCallback, useLayoutEffect, useRef, useState } from "react";
import type { Dispatch, RefObject, SetStateAction } from "react";
import { draftAfterSave, typedSinceSave } from "./draftAfterSave";
import { focusFormStart } from "./workFocus";

export type AfterSave<Draft> = {
  // On the form element: its first field takes the focus after a save.
  formRef: RefObject<HTMLFormElement | null>;
  // After `saved` (the draft as it was at the submit) has been stored: the fields still holding
  // it start afresh (from `fresh`), and the first field takes the focus unless the user has gone
  // on with the next entry.
  saved(saved: Draft, fresh: Draft): void;
};

// What an add form does once its save has worked, over a draft kept wherever the view keeps it:
// `draft` is the one drawn, `change` replaces it from the newest one (a state updater).
export function useAfterSave<Draft extends object>(draft: Draft, change: (next: (current: Draft) => Draft) => void): AfterSave<Draft> {
  const formRef = useRef<HTMLFormElement>(null);
  const latest = useRef({ draft, change });
  useLayoutEffect(() => {
    latest.current = { draft, change };
  });
  const saved = useCallback((savedDraft: Draft, fresh: Draft) => {
    const goneOn = typedSinceSave(latest.current.draft, savedDraft);
    latest.current.change((current) => draftAfterSave(current, savedDraft, fresh));
    if (!goneOn) focusFormStart(formRef.current);
  }, []);
  return { formRef, saved };
}

export type EntryDraft<Draft> = {
  draft: Draft;
  setDraft: Dispatch<SetStateAction<Draft>>;
  formRef: RefObject<HTMLFormElement | null>;
  // As AfterSave's, the fresh draft made by the hook's `makeFresh` unless given.
  saved(saved: Draft, fresh?: Draft): void;
};

// The draft of a form that starts again after each save (see draftAfterSave).
export function useEntryDraft<Draft extends object>(makeFresh: () => Draft): EntryDraft<Draft> {
  const [draft, setDraft] = useState<Draft>(makeFresh);
  const afterSave = useAfterSave(draft, setDraft);
  const freshRef = useRef(makeFresh);
  useLayoutEffect(() => {
    freshRef.current = makeFresh;
  });
  const { saved: savedWith } = afterSave;
  const saved = useCallback((savedDraft: Draft, fresh?: Draft) => savedWith(savedDraft, fresh ?? freshRef.current()), [savedWith]);
  return { draft, setDraft, formRef: afterSave.formRef, saved };
}
