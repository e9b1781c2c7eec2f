import type { FormEvent, Ref } from "react";
import { Button, FormActions, FormGrid, SelectField, TextAreaField, TextField, DateField } from "../../shared/kit";
import { leadSources, inquiryFieldRules } from "./inquiryRules";
import type { InquiryDraft } from "./inquiryRules";

type InquiryFormProps = {
  draft: InquiryDraft;
  busy: boolean;
  onChange(draft: InquiryDraft): void;
  onSubmit(): void;
  // The form element, for the focus after a save.
  formRef?: Ref<HTMLFormElement>;
};

export function InquiryForm({ draft, busy, onChange, onSubmit, formRef }: InquiryFormProps) {
  const edit = (field: keyof InquiryDraft) => (value: string) => onChange({ ...draft, [field]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <form ref={formRef} onSubmit={submit}>
      <FormGrid minFieldWidth={150}>
        <TextField
          label="Prospect Candidate Name"
          name="candidate_name" maxLength={inquiryFieldRules.candidate_name.maxLength}
          required
          placeholder="e.g. Pelan Rusko"
          value={draft.candidate_name}
          onChange={edit("candidate_name")}
          wide
        />
        <TextField
          label="Contact Mobile Number"
          name="phone_number" maxLength={inquiryFieldRules.phone_number.maxLength}
          required
          placeholder="10-digit mobile"
          value={draft.phone_number}
          onChange={edit("phone_number")}
          wide
        />
        <TextField
          label="Target Course / Curriculum Interests"
          name="course_interested" maxLength={inquiryFieldRules.course_interested.maxLength}
          required
          placeholder="e.g. PGDCA, React Stack Development"
          value={draft.course_interested}
          onChange={edit("course_interested")}
          wide
        />
        <SelectField label="Lead Channel" name="lead_source" value={draft.lead_source} options={leadSources} onChange={edit("lead_source")} />
        <DateField label="Next Call Date" rule={inquiryFieldRules.follow_up_date} name="follow_up_date" required value={draft.follow_up_date} onChange={edit("follow_up_date")} />
        <TextAreaField
          label="Conversation Outline Notes"
          name="notes" maxLength={inquiryFieldRules.notes.maxLength}
          rows={3}
          placeholder="Provide notes regarding counseling outcome parameters..."
          value={draft.notes}
          onChange={edit("notes")}
          wide
        />
      </FormGrid>
      <FormActions>
        <Button type="submit" busy={busy} block>
          Secure Inquiry Log
        </Button>
      </FormActions>
    </form>
  );
}
