import type { FormEvent, Ref } from "react";
import { Button, FormActions, FormGrid, NumberField, SelectField, TextField, DateField } from "../../shared/kit";
import { staffRoles } from "../../shared/tables/staff";
import { staffFieldRules, type StaffDraft } from "./staffRules";

type StaffFormProps = {
  draft: StaffDraft;
  busy: boolean;
  onChange(draft: StaffDraft): void;
  onSubmit(): void;
  // The form element, for the focus after a save.
  formRef?: Ref<HTMLFormElement>;
};

export function StaffForm({ draft, busy, onChange, onSubmit, formRef }: StaffFormProps) {
  const edit = (field: keyof StaffDraft) => (value: string) => onChange({ ...draft, [field]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <form ref={formRef} onSubmit={submit}>
      <FormGrid minFieldWidth={160}>
        <TextField label="Full Staff Name" name="name" required maxLength={staffFieldRules.name.maxLength} placeholder="e.g. Dr. Nerav Kostin" value={draft.name} onChange={edit("name")} wide />
        <SelectField label="Designation / System Role" name="role" value={draft.role} options={staffRoles} onChange={edit("role")} wide />
        <TextField label="Contact Number" name="contact_number" maxLength={staffFieldRules.contact_number.maxLength} placeholder="Mobile phone string" value={draft.contact_number} onChange={edit("contact_number")} wide />
        {/* Salaries may carry paise. */}
        <NumberField label="Base Salary (₹)" name="salary" required step={0.01} placeholder="Monthly scale" value={draft.salary} onChange={edit("salary")} />
        <DateField label="Joining Date" rule={staffFieldRules.joining_date} name="joining_date" required value={draft.joining_date} onChange={edit("joining_date")} />
      </FormGrid>
      <FormActions>
        <Button type="submit" busy={busy} block>
          Deploy Employee File
        </Button>
      </FormActions>
    </form>
  );
}
