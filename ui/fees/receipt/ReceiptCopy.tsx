import type { CSSProperties } from "react";
import { formatDateTime, formatRupees, formatStudentCode } from "../../shared/format";
import { InstituteProfile } from "../../shared/pageSettings";
import { printedReceiptCode } from "./receiptCode";
import type { ReceiptData } from "./receiptData";

type ReceiptCopyProps = {
  label: "Office Copy" | "Student Copy";
  data: ReceiptData;
};

// A number the receipt can print; anything else prints as 0.
function printable(value: unknown): number {
  const number = typeof value === "number" ? value : Number(value);
  return Number.isFinite(number) ? number : 0;
}

const styles = {
  copy: {
    flex: "1 1 0",
    minHeight: 0,
    position: "relative",
    display: "flex",
    flexDirection: "column",
    padding: "12mm 15mm",
    boxSizing: "border-box",
    color: "#000",
  },
  label: {
    position: "absolute",
    top: "12mm",
    right: "15mm",
    border: "1px solid #000",
    padding: "3px 10px",
    fontSize: 12,
    fontWeight: "bold",
  },
  heading: { textAlign: "center", borderBottom: "2px solid #000", paddingBottom: 10, marginBottom: 18 },
  name: { margin: 0, fontSize: 32, fontWeight: 900, letterSpacing: "1.5px", lineHeight: 1.2 },
  headingLine: { margin: "4px 0 0", fontSize: 14, fontWeight: "bold" },
  table: { width: "100%", fontSize: 15, borderCollapse: "collapse", marginBottom: 18 },
  cell: { padding: "6px 0", verticalAlign: "top" },
  amountBox: {
    display: "flex",
    justifyContent: "space-between",
    alignItems: "center",
    border: "1px solid #000",
    background: "#f8fafc",
    borderRadius: 4,
    padding: "12px 16px",
  },
  signatures: { marginTop: "auto", display: "flex", justifyContent: "space-between", alignItems: "flex-end" },
  signature: { width: 200, borderTop: "1px solid #000", paddingTop: 6, textAlign: "center", fontSize: 14, fontWeight: "bold" },
} satisfies Record<string, CSSProperties>;

function DetailRow(props: { label: string; value: string; secondLabel: string; secondValue: string; boldSecond?: boolean }) {
  return (
    <tr>
      <td style={{ ...styles.cell, width: "20%", fontWeight: "bold", whiteSpace: "nowrap" }}>{props.label}</td>
      <td style={{ ...styles.cell, width: "30%" }}>: {props.value}</td>
      <td style={{ ...styles.cell, width: "15%", fontWeight: "bold", textAlign: "right", paddingRight: 8, whiteSpace: "nowrap" }}>
        {props.secondLabel}
      </td>
      <td style={{ ...styles.cell, width: "35%", fontWeight: props.boldSecond ? "bold" : "normal" }}>
        : {props.secondValue}
      </td>
    </tr>
  );
}

// One of the two identical copies on the receipt's page.
export function ReceiptCopy({ label, data }: ReceiptCopyProps) {
  return (
    <section className="receipt-copy" data-copy={label} style={styles.copy}>
      <div className="receipt-copy-label" style={styles.label}>
        {label}
      </div>
      <header style={styles.heading}>
        <h1 style={styles.name}>{InstituteProfile.instituteName}</h1>
        <p style={styles.headingLine}>{InstituteProfile.streetAddress}</p>
        <p style={styles.headingLine}>
          {InstituteProfile.phoneNumber} | {InstituteProfile.webAddress}
        </p>
      </header>
      <table style={styles.table}>
        <tbody>
          <DetailRow
            label="RECEIPT NO."
            value={printedReceiptCode(data.receiptNo, data.date)}
            secondLabel="DATE"
            secondValue={formatDateTime(data.date)}
          />
          <DetailRow
            label="STUDENT ID"
            value={formatStudentCode(data.studentId)}
            secondLabel="STUDENT NAME"
            secondValue={data.studentName}
            boldSecond
          />
          <DetailRow label="COURSE" value={data.course} secondLabel="PAYMENT MODE" secondValue={data.paymentMode} />
        </tbody>
      </table>
      <div className="receipt-amount-box" style={styles.amountBox}>
        <div>
          <span style={{ fontSize: 18, fontWeight: "bold" }}>Amount Paid: </span>
          <span style={{ fontSize: 22 }}>{formatRupees(printable(data.amount))}</span>
        </div>
        <div style={{ fontSize: 16, fontWeight: "bold" }}>
          Remaining Balance: {formatRupees(printable(data.balance))}
        </div>
      </div>
      <footer style={styles.signatures}>
        <div style={styles.signature}>Student Signature</div>
        <div style={styles.signature}>Authorized Signatory</div>
      </footer>
    </section>
  );
}
