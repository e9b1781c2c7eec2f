import type { FormEvent, Ref } from "react";
import { Button, FormGrid, NumberField, SelectField, TextField } from "../../shared/kit";
import { inventoryCategories, stockFieldRules, type StockDraft } from "./inventoryRules";
import styles from "./InventoryForm.module.css";

type InventoryFormProps = {
  draft: StockDraft;
  busy: boolean;
  onChange: (draft: StockDraft) => void;
  onSubmit: () => void;
  // The form element, for the focus after a save.
  formRef?: Ref<HTMLFormElement>;
};

export function InventoryForm({ draft, busy, onChange, onSubmit, formRef }: InventoryFormProps) {
  const edit = (field: keyof StockDraft) => (value: string) => onChange({ ...draft, [field]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <form ref={formRef} onSubmit={submit}>
      <FormGrid minFieldWidth={120}>
        <TextField
          label="Item Label Description"
          name="item_name" maxLength={stockFieldRules.item_name.maxLength}
          required
          placeholder="e.g. USB Optical Mouse, Tally Prime Course Book"
          value={draft.item_name}
          onChange={edit("item_name")}
          wide
        />
        <SelectField label="Resource Group Category" name="category" value={draft.category} options={inventoryCategories} onChange={edit("category")} wide />
        <NumberField label="Qty Received" name="quantity" required placeholder="Count" value={draft.quantity} onChange={edit("quantity")} />
        <NumberField label="Min Limit Warning" name="min_threshold" required value={draft.min_threshold} onChange={edit("min_threshold")} />
        <span className={styles.submit}>
          <Button type="submit" busy={busy} block>
            Sync Stock Entry
          </Button>
        </span>
      </FormGrid>
    </form>
  );
}
