import type { FormEvent } from "react";
import { formatRupees, formatStudentCode } from "../../shared/format";
import { StatusBanner } from "../../shared/StatusBanner";
import type { Banner } from "../../shared/StatusBanner";
import type { FeeStudent } from "./feeDeskData";
import { AmountAndModeFields } from "./AmountAndModeFields";

export type CollectForm = { studentId: string; amount: string; paymentMode: string };

type CollectFeePanelProps = {
  students: readonly FeeStudent[];
  form: CollectForm;
  balance: number | null;
  banner: Banner;
  busy: boolean;
  onChange(change: Partial<CollectForm>): void;
  onSubmit(event: FormEvent<HTMLFormElement>): void;
};

function BalanceLine({ balance }: { balance: number }) {
  if (balance > 0)
    return (
      <p className="fees-balance fees-balance--due" style={{ color: "#b91c1c" }}>
        Pending Balance: {formatRupees(balance)}
      </p>
    );
  return (
    <p className="fees-balance fees-balance--paid" style={{ color: "#15803d" }}>
      Student is fully paid!
    </p>
  );
}

// The collect form: a student, the amount (filled with what they owe) and the payment mode.
export function CollectFeePanel({ students, form, balance, banner, busy, onChange, onSubmit }: CollectFeePanelProps) {
  // A student who owes nothing cannot be charged again until the fee or the payments change.
  const fullyPaid = balance !== null && !(balance > 0);
  const disabled = fullyPaid || busy;
  return (
    <section className="fees-panel fees-collect">
      <header className="fees-panel__header">
        <h3>Collect Fee</h3>
        <p>Process a new payment.</p>
      </header>
      <StatusBanner banner={banner} showsInfo />
      <form className="fees-form" onSubmit={onSubmit}>
        <label className="fees-field">
          <span className="fees-label">Select Student</span>
          <select
            id="fee-student"
            className="fees-input"
            value={form.studentId}
            onChange={(event) => onChange({ studentId: event.target.value })}
          >
            <option value="">-- Choose Student --</option>
            {students.map((student) => (
              <option key={student.id} value={String(student.id)}>
                {formatStudentCode(student.id)} : {student.full_name}
              </option>
            ))}
          </select>
        </label>
        {balance !== null && <BalanceLine balance={balance} />}
        <AmountAndModeFields
          idPrefix="fee"
          amount={form.amount}
          paymentMode={form.paymentMode}
          onChange={onChange}
        />
        <button
          id="fee-submit"
          type="submit"
          className="fees-submit"
          disabled={disabled}
          style={{
            background: fullyPaid ? "#cbd5e1" : "#10b981",
            cursor: fullyPaid ? "not-allowed" : busy ? "progress" : "pointer",
          }}
        >
          <i className="fas fa-receipt" /> Generate Receipt
        </button>
      </form>
    </section>
  );
}
