import type { FormEvent } from "react";
import { Button, FormActions, FormGrid, Modal } from "../../shared/kit";
import { formatReceiptCode } from "../receipt/receiptCode";
import { AmountAndModeFields } from "./AmountAndModeFields";
import type { FeeTransactionRow } from "./feeDeskData";
import styles from "./EditFeeDialog.module.css";

// The payment being edited; only its amount and mode change.
export type FeeEditDraft = { row: FeeTransactionRow; amount: string; paymentMode: string };

type EditFeeDialogProps = {
  draft: FeeEditDraft;
  // A save under way: "Save Changes" is disabled, so a double click saves (and says so) once.
  busy: boolean;
  onChange(change: Partial<Pick<FeeEditDraft, "amount" | "paymentMode">>): void;
  onSave(): void;
  onCancel(): void;
};

export function EditFeeDialog({ draft, busy, onChange, onSave, onCancel }: EditFeeDialogProps) {
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    onSave();
  };
  return (
    <Modal title="Edit Transaction" className="fees-dialog" width={400} busy={busy} onClose={onCancel}>
      <form onSubmit={submit}>
        <p className={styles.line}>
          <strong>Student:</strong> {draft.row.full_name}
        </p>
        <p className={styles.line}>
          <strong>Receipt:</strong> {formatReceiptCode(draft.row.receipt_no)}
        </p>
        <FormGrid stacked>
          <AmountAndModeFields idPrefix="fee-edit" amount={draft.amount} paymentMode={draft.paymentMode} onChange={onChange} />
        </FormGrid>
        <div className="fees-dialog__buttons">
          <FormActions>
            <Button tone="plain" onClick={onCancel} disabled={busy}>
              Cancel
            </Button>
            <Button type="submit" busy={busy}>
              Save Changes
            </Button>
          </FormActions>
        </div>
      </form>
    </Modal>
  );
}
