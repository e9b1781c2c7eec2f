import type { FormEvent } from "react";
import { paymentModes } from "./paymentModes";
import { formatReceiptCode } from "./receiptCode";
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
        <label className="fees-field">
          <span className="fees-label">Amount (₹)</span>
          <input
            id="fee-edit-amount"
            className="fees-input"
            type="number"
            required
            value={draft.amount}
            onChange={(event) => onChange({ amount: event.target.value })}
          />
        </label>
        <label className="fees-field">
          <span className="fees-label">Payment Mode</span>
          <select
            id="fee-edit-mode"
            className="fees-input"
            value={draft.paymentMode}
            onChange={(event) => onChange({ paymentMode: event.target.value })}
          >
            {paymentModes.map((mode) => (
              <option key={mode.value} value={mode.value}>
                {mode.formLabel}
              </option>
            ))}
          </select>
        </label>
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
