import { paymentModes } from "./paymentModes";

type AmountAndModeFieldsProps = {
  idPrefix: string;
  amount: string;
  paymentMode: string;
  onChange(change: { amount?: string; paymentMode?: string }): void;
};

// The amount and payment-mode fields that the collect form and the edit dialog share.
export function AmountAndModeFields({ idPrefix, amount, paymentMode, onChange }: AmountAndModeFieldsProps) {
  return (
    <>
      <label className="fees-field">
        <span className="fees-label">Amount (₹)</span>
        <input
          id={`${idPrefix}-amount`}
          className="fees-input"
          type="number"
          required
          value={amount}
          onChange={(event) => onChange({ amount: event.target.value })}
        />
      </label>
      <label className="fees-field">
        <span className="fees-label">Payment Mode</span>
        <select
          id={`${idPrefix}-mode`}
          className="fees-input"
          value={paymentMode}
          onChange={(event) => onChange({ paymentMode: event.target.value })}
        >
          {paymentModes.map((mode) => (
            <option key={mode.value} value={mode.value}>
              {mode.formLabel}
            </option>
          ))}
        </select>
      </label>
    </>
  );
}
