import type { FormEvent } from "react";
import { AmountAndModeFields } from "./AmountAndModeFields";
import { formatReceiptCode } from "../receipt/receiptCode";
import type { FeeTransactionRow } from "./feeDeskData";

// The payment being edited; only its amount and mode change.
export type FeeEditDraft = { row: FeeTransactionRow; amount: string; paymentMode: string };

type EditFeeDialogProps = {
  draft: FeeEditDraft;
  onChange(change: Partial<Pick<FeeEditDraft, "amount" | "paymentMode">>): void;
  onSave(): void;
  onCancel(): void;
};

export function EditFeeDialog({ draft, onChange, onSave, onCancel }: EditFeeDialogProps) {
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    onSave();
  };
  return (
    <div className="fees-dialog-backdrop no-print">
      <form className="fees-dialog" role="dialog" aria-modal="true" aria-labelledby="fee-edit-title" onSubmit={submit}>
        <h3 id="fee-edit-title" className="fees-dialog__title">
          Edit Transaction
        </h3>
        <p className="fees-dialog__line">
          <strong>Student:</strong> {draft.row.full_name}
        </p>
        <p className="fees-dialog__line">
          <strong>Receipt:</strong> {formatReceiptCode(draft.row.receipt_no)}
        </p>
        <AmountAndModeFields
          idPrefix="fee-edit"
          amount={draft.amount}
          paymentMode={draft.paymentMode}
          onChange={onChange}
        />
        <div className="fees-dialog__buttons">
          <button type="button" className="fees-button fees-button--plain" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="fees-button fees-button--primary">
            Save Changes
          </button>
        </div>
      </form>
    </div>
  );
}
