import type { FormEvent, Ref } from "react";
import { Button, FormActions, FormGrid, SelectField, TextField } from "../../shared/kit";
import { batchDayPatterns, type BatchDraft, batchFieldRules } from "./batchRules";

type BatchTimetableFormProps = {
  draft: BatchDraft;
  courses: readonly string[];
  teachers: readonly string[];
  busy: boolean;
  onChange(draft: BatchDraft): void;
  onSubmit(): void;
  // The form element, for the focus after a save.
  formRef?: Ref<HTMLFormElement>;
};

// Every field is required: the course and teacher selects must leave their first entry.
export function BatchTimetableForm({ draft, courses, teachers, busy, onChange, onSubmit, formRef }: BatchTimetableFormProps) {
  const edit = (field: keyof BatchDraft) => (value: string) => onChange({ ...draft, [field]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <form ref={formRef} onSubmit={submit}>
      <FormGrid minFieldWidth={130}>
        <TextField label="Batch Name" name="batch_name" maxLength={batchFieldRules.batch_name.maxLength} required placeholder="e.g. Python Morning A" value={draft.batch_name} onChange={edit("batch_name")} wide />
        <SelectField label="Course" name="course" required emptyOption="-- Select Course --" options={courses} value={draft.course} onChange={edit("course")} wide />
        {/* Without a qualifying staff member (or a staff register at all) the name is typed. */}
        {teachers.length > 0 ? (
          <SelectField label="Assigned Teacher" name="teacher" required emptyOption="-- Assign Faculty --" options={teachers} value={draft.teacher} onChange={edit("teacher")} wide />
        ) : (
          <TextField label="Assigned Teacher" name="teacher" required maxLength={batchFieldRules.teacher.maxLength} placeholder="Enter Teacher Name" value={draft.teacher} onChange={edit("teacher")} wide />
        )}
        <TextField label="Room / Lab No." name="room" maxLength={batchFieldRules.room.maxLength} required placeholder="e.g. Lab 2" value={draft.room} onChange={edit("room")} wide />
        <TextField label="Start Time" name="start_time" type="time" required value={draft.start_time} onChange={edit("start_time")} />
        <TextField label="End Time" name="end_time" type="time" required value={draft.end_time} onChange={edit("end_time")} />
        <SelectField label="Operating Days" name="days" required options={batchDayPatterns} value={draft.days} onChange={edit("days")} wide />
      </FormGrid>
      <FormActions>
        <Button type="submit" icon="fas fa-calendar-plus" busy={busy}>
          {" Schedule Batch"}
        </Button>
      </FormActions>
    </form>
  );
}
