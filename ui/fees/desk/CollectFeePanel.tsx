import { useMemo, type FormEvent, type Ref } from "react";
import { formatRupees, formatStudentCode } from "../../shared/format";
import { Button, FormGrid, Panel, SelectField } from "../../shared/kit";
import { StatusBanner } from "../../shared/StatusBanner";
import type { Banner } from "../../shared/StatusBanner";
import { AmountAndModeFields } from "./AmountAndModeFields";
import type { FeeStudent } from "./feeDeskData";
import styles from "./CollectFeePanel.module.css";

export type CollectForm = { studentId: string; amount: string; paymentMode: string };

type CollectFeePanelProps = {
  students: readonly FeeStudent[];
  form: CollectForm;
  balance: number | null;
  banner: Banner;
  busy: boolean;
  onChange(change: Partial<CollectForm>): void;
  onSubmit(event: FormEvent<HTMLFormElement>): void;
  // The form element, for the focus after a save.
  formRef?: Ref<HTMLFormElement>;
};

function BalanceLine({ balance }: { balance: number }) {
  if (balance > 0) return <p className={`${styles.balance} ${styles.due} fees-balance`}>Pending Balance: {formatRupees(balance)}</p>;
  return <p className={`${styles.balance} ${styles.paid} fees-balance`}>Student is fully paid!</p>;
}

// The collect form: a student, the amount (filled with what they owe) and the payment mode.
export function CollectFeePanel({ students, form, balance, banner, busy, onChange, onSubmit, formRef }: CollectFeePanelProps) {
  // A student who owes nothing cannot be charged again until the fee or the payments change.
  const fullyPaid = balance !== null && !(balance > 0);
  const studentOptions = useMemo(
    () => students.map((student) => ({ value: String(student.id), label: `${formatStudentCode(student.id)} : ${student.full_name}` })),
    [students],
  );
  return (
    <div className="fees-collect">
      <Panel title="Collect Fee" lead="Process a new payment.">
        <StatusBanner banner={banner} showsInfo />
        <form ref={formRef} className="fees-form" onSubmit={onSubmit}>
          <FormGrid stacked>
            <SelectField
              label="Select Student"
              id="fee-student"
              name="studentId"
              emptyOption="-- Choose Student --"
              options={studentOptions}
              value={form.studentId}
              onChange={(studentId) => onChange({ studentId })}
            />
            {balance !== null && <BalanceLine balance={balance} />}
            <AmountAndModeFields idPrefix="fee" amount={form.amount} paymentMode={form.paymentMode} onChange={onChange} />
            <Button id="fee-submit" type="submit" tone="success" icon="fas fa-receipt" busy={busy} disabled={fullyPaid} block>
              Generate Receipt
            </Button>
          </FormGrid>
        </form>
      </Panel>
    </div>
  );
}
