import type { FormEvent, Ref } from "react";
import { Button, FormActions, FormGrid, NumberField, Panel, SelectField, TextField, DateField } from "../../shared/kit";
import { textLimits, type FieldRules } from "../../shared/fieldChecks";

export type ExamDraft = { name: string; courseTitle: string; maxMarks: string; date: string };

// What each field takes, for the field and for the save.
export const examFieldRules = {
  name: { fieldName: "Exam Paper Title", maxLength: textLimits.shortText },
  date: { fieldName: "Date Conducted", span: "schedule" },
} as const satisfies FieldRules<ExamDraft>;

type ExamScheduleFormProps = {
  draft: ExamDraft;
  courseTitles: readonly string[];
  busy: boolean;
  onChange(draft: ExamDraft): void;
  onSubmit(): void;
  // The form element, for the focus after a save.
  formRef?: Ref<HTMLFormElement>;
};

// A paper is scheduled for a course in the catalogue; with no course there the form cannot be
// sent, since its required course select stays empty.
export function ExamScheduleForm({ draft, courseTitles, busy, onChange, onSubmit, formRef }: ExamScheduleFormProps) {
  const edit = (field: keyof ExamDraft) => (value: string) => onChange({ ...draft, [field]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <Panel title="Schedule New Exam" icon="fas fa-file-signature">
      <form ref={formRef} className="exam-schedule-form" onSubmit={submit}>
        <FormGrid minFieldWidth={140}>
          <TextField
            label="Exam Paper Title"
            name="exam_name"
            maxLength={examFieldRules.name.maxLength}
            required
            placeholder="e.g. React Core Practical, DCA Theory"
            value={draft.name}
            onChange={edit("name")}
            wide
          />
          <SelectField label="Target Course" name="course_title" required value={draft.courseTitle} options={courseTitles} onChange={edit("courseTitle")} wide />
          {/* A maximum below 0 would refuse every score; 0 is allowed and grades as its rule says. */}
          <NumberField label="Max Marks" name="max_marks" required min={0} value={draft.maxMarks} onChange={edit("maxMarks")} />
          <DateField label="Date Conducted" rule={examFieldRules.date} name="exam_date" required value={draft.date} onChange={edit("date")} />
        </FormGrid>
        <FormActions>
          <Button type="submit" busy={busy} block>
            Create Exam Slot
          </Button>
        </FormActions>
      </form>
    </Panel>
  );
}
