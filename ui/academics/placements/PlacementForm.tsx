import { useMemo, type FormEvent, type Ref } from "react";
import { Button, FormActions, FormGrid, NumberField, SelectField, TextField, DateField } from "../../shared/kit";
import { textOf } from "../../shared/values";
import type { PlacementDraft, PlacementStudent } from "./placementData";
import { placementFieldRules, placementStatuses } from "./placementRules";

type PlacementFormProps = {
  draft: PlacementDraft;
  students: readonly PlacementStudent[];
  busy: boolean;
  onChange(draft: PlacementDraft): void;
  onSubmit(): void;
  // The form element, for the focus after a save.
  formRef?: Ref<HTMLFormElement>;
};

export function PlacementForm({ draft, students, busy, onChange, onSubmit, formRef }: PlacementFormProps) {
  const edit = (field: keyof PlacementDraft) => (value: string) => onChange({ ...draft, [field]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  const candidates = useMemo(
    () => students.map((student) => ({ value: String(student.id), label: `${textOf(student.full_name)} (${textOf(student.course)})` })),
    [students],
  );

  return (
    <form ref={formRef} onSubmit={submit}>
      <FormGrid minFieldWidth={140}>
        <SelectField label="Select Candidate Profile" name="student_id" required emptyOption="-- Choose Student --" options={candidates} value={draft.student_id} onChange={edit("student_id")} wide />
        <TextField label="Corporate Recruiting Company" name="company_name" maxLength={placementFieldRules.company_name.maxLength} required placeholder="e.g. Infosys, Zoho, a local startup" value={draft.company_name} onChange={edit("company_name")} wide />
        <TextField label="Assigned Designation / Role" name="designation" maxLength={placementFieldRules.designation.maxLength} required placeholder="e.g. Junior Frontend Dev, Analyst" value={draft.designation} onChange={edit("designation")} wide />
        <NumberField label="Annual CTC (LPA)" name="package_ctc" required step={0.1} placeholder="e.g. 4.5" value={draft.package_ctc} onChange={edit("package_ctc")} />
        <SelectField label="Status Milestone" name="status" options={placementStatuses} value={draft.status} onChange={edit("status")} />
        <DateField label="Drive / Selection Date" rule={placementFieldRules.placement_date} name="placement_date" required value={draft.placement_date} onChange={edit("placement_date")} wide />
      </FormGrid>
      <FormActions>
        <Button type="submit" busy={busy}>
          Publish Career Update
        </Button>
      </FormActions>
    </form>
  );
}
