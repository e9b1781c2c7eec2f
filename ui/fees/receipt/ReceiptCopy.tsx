import { useRef } from "react";
import type { Ref } from "react";
import { overflowBelow, useFittedText } from "../../shared/kit";
import type { FitRule } from "../../shared/kit";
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

// The student's name and the course are printed whole: each wraps in its cell, and a text so
// long that its copy would no longer hold it is set smaller, down to 10 px, so both copies stay
// on their page (at 10 px a copy holds some 500 characters; a longer text keeps the lines there
// is room for). The course gives way first, so the name keeps its size the longest.
const copyOverflow = (name: HTMLElement) => {
  const copy = name.closest("section");
  return copy instanceof HTMLElement ? overflowBelow(copy) : 0;
};
const wholeTextFit: FitRule = {
  largest: 15,
  smallest: 10,
  step: 0.5,
  lineHeight: 1.15,
  fits: (name) => copyOverflow(name) < 0.05,
  roomAtFloor: (name) => name.clientHeight - copyOverflow(name),
};

type DetailRowProps = {
  label: string;
  value: string;
  secondLabel: string;
  secondValue: string;
  // The first value printed whole (the course), with its element.
  wholeFirst?: Ref<HTMLSpanElement>;
  // The second value as a whole, bold text (the student's name), with its element.
  wholeSecond?: Ref<HTMLSpanElement>;
};

function DetailRow({ label, value, secondLabel, secondValue, wholeFirst, wholeSecond }: DetailRowProps) {
  return (
    <tr>
      <td className={styles.caption}>{label}</td>
      <td>
        {wholeFirst ? (
          <span ref={wholeFirst} className={`${styles.wholeValue} receipt-course`}>
            : {value}
          </span>
        ) : (
          <span className={styles.value}>: {value}</span>
        )}
      </td>
      <td className={styles.secondCaption}>{secondLabel}</td>
      <td>
        {wholeSecond ? (
          <span ref={wholeSecond} className={`${styles.wholeValue} ${styles.strong} receipt-student-name`}>
            : {secondValue}
          </span>
        ) : (
          <span className={styles.value}>: {secondValue}</span>
        )}
      </td>
    </tr>
  );
}

// One of the two identical copies on the receipt's page.
export function ReceiptCopy({ label, data }: ReceiptCopyProps) {
  const nameRef = useRef<HTMLSpanElement>(null);
  const courseRef = useRef<HTMLSpanElement>(null);
  const details = `${data.studentName}\n${data.course}`;
  useFittedText(courseRef, wholeTextFit, details);
  useFittedText(nameRef, wholeTextFit, details);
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
          <DetailRow label="STUDENT ID" value={formatStudentCode(data.studentId)} secondLabel="STUDENT NAME" secondValue={data.studentName} wholeSecond={nameRef} />
          <DetailRow label="COURSE" value={data.course} secondLabel="PAYMENT MODE" secondValue={data.paymentMode} wholeFirst={courseRef} />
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
