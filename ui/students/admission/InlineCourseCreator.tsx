import type { FormEvent } from "react";
import { textLimits, type FieldRules } from "../../shared/fieldChecks";
import { Button, FormActions, FormGrid, Modal, NumberField, SelectField, TextField } from "../../shared/kit";

export type InlineCourseDraft = { title: string; duration: string; fees: string };

// What each field takes, for the field and for the save.
export const inlineCourseFieldRules = {
  title: { fieldName: "Course Title", maxLength: textLimits.shortText },
} as const satisfies FieldRules<InlineCourseDraft>;

export const inlineCourseDurations = ["1 Month", "3 Months", "6 Months", "1 Year"] as const;

export const emptyInlineCourseDraft: InlineCourseDraft = { title: "", duration: "3 Months", fees: "" };

type InlineCourseCreatorProps = {
  draft: InlineCourseDraft;
  // A save under way: "Save & Select" is disabled, so a double click adds the course once.
  busy: boolean;
  onChange: (draft: InlineCourseDraft) => void;
  onCancel: () => void;
  onSave: () => void;
};

// Laid over the admission form so a missing course can be added without leaving it. It is a
// form of its own, outside the admission form, so its required fields are checked alone.
export function InlineCourseCreator({ draft, busy, onChange, onCancel, onSave }: InlineCourseCreatorProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSave();
  };
  const edit = (field: keyof InlineCourseDraft) => (value: string) => onChange({ ...draft, [field]: value });

  return (
    <Modal title="Inline Course Creator" onClose={onCancel} busy={busy} width={380} backdrop="light">
      <form className="course-creator" onSubmit={submit} aria-label="Inline Course Creator">
        <FormGrid stacked>
          <TextField label="Course Title" name="newCourseTitle" maxLength={inlineCourseFieldRules.title.maxLength} required placeholder="Course Title" value={draft.title} onChange={edit("title")} />
          <SelectField label="Duration" name="newCourseDuration" value={draft.duration} options={inlineCourseDurations} onChange={edit("duration")} />
          <NumberField label="Total Fees (₹)" name="newCourseFees" required placeholder="Total Fees (₹)" value={draft.fees} onChange={edit("fees")} />
        </FormGrid>
        <FormActions>
          <Button tone="plain" onClick={onCancel} disabled={busy}>
            Cancel
          </Button>
          <Button type="submit" busy={busy}>
            Save & Select
          </Button>
        </FormActions>
      </form>
    </Modal>
  );
}
