import { NumberField, SelectField } from "../../shared/kit";
import { paymentModes } from "./paymentModes";

type AmountAndModeFieldsProps = {
  idPrefix: string;
  amount: string;
  paymentMode: string;
  onChange(change: { amount?: string; paymentMode?: string }): void;
};

const modeOptions = paymentModes.map((mode) => ({ value: mode.value, label: mode.formLabel }));

// The amount and payment-mode fields that the collect form and the edit dialog share. The
// amount takes paise: a balance left by an instalment is collected to the last paisa.
export function AmountAndModeFields({ idPrefix, amount, paymentMode, onChange }: AmountAndModeFieldsProps) {
  return (
    <>
      <NumberField
        label="Amount (₹)"
        id={`${idPrefix}-amount`}
        name="amount"
        step={0.01}
        required
        value={amount}
        onChange={(value) => onChange({ amount: value })}
      />
      <SelectField
        label="Payment Mode"
        id={`${idPrefix}-mode`}
        name="paymentMode"
        options={modeOptions}
        value={paymentMode}
        onChange={(value) => onChange({ paymentMode: value })}
      />
    </>
  );
}
