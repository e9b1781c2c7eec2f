import type { FormEvent, Ref } from "react";
import { Button, FormGrid, NumberField, SelectField, TextField, DateField } from "../../shared/kit";
import { expenseCategories, type ExpenseDraft, expenseFieldRules } from "./expenseRules";

type ExpenseFormProps = {
  draft: ExpenseDraft;
  busy: boolean;
  onChange(draft: ExpenseDraft): void;
  onSubmit(): void;
  // The form element, for the focus after a save.
  formRef?: Ref<HTMLFormElement>;
};

// The voucher form. The amount takes paise (step 0.01); whether it is above zero is the
// ledger's own check after the browser's, so that it can say so in its own words.
export function ExpenseForm({ draft, busy, onChange, onSubmit, formRef }: ExpenseFormProps) {
  const edit = (field: keyof ExpenseDraft) => (value: string) => onChange({ ...draft, [field]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <form ref={formRef} onSubmit={submit}>
      <FormGrid stacked>
        <NumberField
          label="Amount Disbursed (₹)"
          name="amount"
          required
          step={0.01}
          placeholder="Debit value in INR"
          value={draft.amount}
          onChange={edit("amount")}
        />
        <SelectField
          label="Cost Allocation Category"
          name="category"
          value={draft.category}
          options={expenseCategories}
          onChange={edit("category")}
        />
        <DateField label="Transaction Date" rule={expenseFieldRules.date} name="date" required value={draft.date} onChange={edit("date")} />
        <TextField
          label="Description / Payee Details"
          name="remarks" maxLength={expenseFieldRules.remarks.maxLength}
          required
          placeholder="e.g. Paid Rent for July Month, Paper Rim box"
          value={draft.remarks}
          onChange={edit("remarks")}
        />
        <Button type="submit" tone="danger" icon="fas fa-file-invoice" busy={busy} block>
          Log Disbursement Voucher
        </Button>
      </FormGrid>
    </form>
  );
}
