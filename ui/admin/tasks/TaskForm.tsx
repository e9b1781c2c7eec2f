import type { FormEvent, Ref } from "react";
import { Button, FormActions, FormGrid, SelectField, TextAreaField, TextField } from "../../shared/kit";
import { taskFieldRules, taskPriorities } from "./taskRules";
import type { TaskDraft } from "./taskRules";

type TaskFormProps = {
  draft: TaskDraft;
  assignees: readonly string[];
  busy: boolean;
  onChange(draft: TaskDraft): void;
  onSubmit(): void;
  // The form element, for the focus after a save.
  formRef?: Ref<HTMLFormElement>;
};

export function TaskForm({ draft, assignees, busy, onChange, onSubmit, formRef }: TaskFormProps) {
  const edit = (field: keyof TaskDraft) => (value: string) => onChange({ ...draft, [field]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <form ref={formRef} onSubmit={submit}>
      <FormGrid minFieldWidth={160}>
        <TextField
          label="Task Title / Target Goal"
          name="title" maxLength={taskFieldRules.title.maxLength}
          required
          placeholder="e.g. Verify Lab 2 Network Switch, Upload DCA Marksheets"
          value={draft.title}
          onChange={edit("title")}
          wide
        />
        <SelectField label="Urgency Priority" name="priority" value={draft.priority} options={taskPriorities} onChange={edit("priority")} />
        <SelectField label="Assignee Faculty" name="assigned_to" value={draft.assigned_to} options={assignees} onChange={edit("assigned_to")} />
        <TextAreaField
          label="Operational Directives / Notes"
          name="notes" maxLength={taskFieldRules.notes.maxLength}
          rows={4}
          placeholder="Summarize instruction checkpoints context..."
          value={draft.notes}
          onChange={edit("notes")}
          wide
        />
      </FormGrid>
      <FormActions>
        <Button type="submit" busy={busy} block>
          Deploy Task to Boards
        </Button>
      </FormActions>
    </form>
  );
}
