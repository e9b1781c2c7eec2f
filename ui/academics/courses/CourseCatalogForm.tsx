import type { FormEvent, Ref } from "react";
import { textLimits, type FieldRules } from "../../shared/fieldChecks";
import { Button, FormGrid, NumberField, SelectField, TextField } from "../../shared/kit";
import { courseCategories, courseDurations, defaultCourseCategory, defaultCourseDuration } from "./courses";

export type CourseDraft = { title: string; category: string; duration: string; fees: string };

// What each field takes, for the field and for the save.
export const courseFieldRules = {
  title: { fieldName: "Course Title", maxLength: textLimits.shortText },
} as const satisfies FieldRules<CourseDraft>;

export const emptyCourseDraft: CourseDraft = {
  title: "",
  category: defaultCourseCategory,
  duration: defaultCourseDuration,
  fees: "",
};

type CourseCatalogFormProps = {
  draft: CourseDraft;
  busy: boolean;
  onChange: (draft: CourseDraft) => void;
  onSubmit: () => void;
  // The form element, for the focus after a save.
  formRef?: Ref<HTMLFormElement>;
};

export function CourseCatalogForm({ draft, busy, onChange, onSubmit, formRef }: CourseCatalogFormProps) {
  const edit = (field: keyof CourseDraft) => (value: string) => onChange({ ...draft, [field]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <form ref={formRef} onSubmit={submit}>
      <FormGrid minFieldWidth={150}>
        <TextField label="Course Title" name="title" maxLength={courseFieldRules.title.maxLength} required placeholder="e.g. Libre Office" value={draft.title} onChange={edit("title")} wide />
        <SelectField label="Academic Category" name="category" value={draft.category} options={courseCategories} onChange={edit("category")} wide />
        <SelectField label="Duration" name="duration" value={draft.duration} options={courseDurations} onChange={edit("duration")} />
        <NumberField label="Standard Fee (₹)" name="fees" required placeholder="Total Cost" value={draft.fees} onChange={edit("fees")} />
        <Button type="submit" busy={busy} block>
          {busy ? "Writing to Database..." : "Publish Blueprint"}
        </Button>
      </FormGrid>
    </form>
  );
}
