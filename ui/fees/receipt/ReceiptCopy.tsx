import { formatDateTime, formatRupees, formatStudentCode } from "../../shared/format";
import { InstituteProfile } from "../../shared/pageSettings";
import { printedReceiptCode } from "./receiptCode";
import type { ReceiptData } from "./receiptData";
import styles from "./Receipt.module.css";

type ReceiptCopyProps = {
  label: "Office Copy" | "Student Copy";
  data: ReceiptData;
};

// A number the receipt can print; anything else prints as 0.
function printable(value: unknown): number {
  const number = typeof value === "number" ? value : Number(value);
  return Number.isFinite(number) ? number : 0;
}

type DetailRowProps = { label: string; value: string; secondLabel: string; secondValue: string; boldSecond?: boolean };

function DetailRow({ label, value, secondLabel, secondValue, boldSecond = false }: DetailRowProps) {
  return (
    <tr>
      <td className={styles.caption}>{label}</td>
      <td>
        <span className={styles.value}>: {value}</span>
      </td>
      <td className={styles.secondCaption}>{secondLabel}</td>
      <td>
        <span className={boldSecond ? `${styles.value} ${styles.strong}` : styles.value}>: {secondValue}</span>
      </td>
    </tr>
  );
}

// One of the two identical copies on the receipt's page.
export function ReceiptCopy({ label, data }: ReceiptCopyProps) {
  return (
    <section className={`${styles.copy} receipt-copy`} data-copy={label}>
      <div className={`${styles.label} receipt-copy-label`}>{label}</div>
      <header className={styles.heading}>
        <h1 className={styles.name}>{InstituteProfile.instituteName}</h1>
        <p className={styles.headingLine}>{InstituteProfile.streetAddress}</p>
        <p className={styles.headingLine}>
          {InstituteProfile.phoneNumber} | {InstituteProfile.webAddress}
        </p>
      </header>
      <table className={styles.table}>
        <colgroup>
          <col width="20%" />
          <col width="30%" />
          <col width="15%" />
          <col width="35%" />
        </colgroup>
        <tbody>
          <DetailRow label="RECEIPT NO." value={printedReceiptCode(data.receiptNo, data.date)} secondLabel="DATE" secondValue={formatDateTime(data.date)} />
          <DetailRow label="STUDENT ID" value={formatStudentCode(data.studentId)} secondLabel="STUDENT NAME" secondValue={data.studentName} boldSecond />
          <DetailRow label="COURSE" value={data.course} secondLabel="PAYMENT MODE" secondValue={data.paymentMode} />
        </tbody>
      </table>
      <div className={`${styles.amountBox} receipt-amount-box`}>
        <div>
          <span className={styles.amountCaption}>Amount Paid: </span>
          <span className={styles.amount}>{formatRupees(printable(data.amount))}</span>
        </div>
        <div className={styles.balance}>Remaining Balance: {formatRupees(printable(data.balance))}</div>
      </div>
      <footer className={`${styles.signatures} receipt-signatures`}>
        <div className={styles.signature}>Student Signature</div>
        <div className={styles.signature}>Authorized Signatory</div>
      </footer>
    </section>
  );
}
