import { a4Portrait, Button, DocumentFrame } from "../../shared/kit";
import { printCurrentPage } from "../../host";
import { ReceiptCopy } from "./ReceiptCopy";
import type { ReceiptData } from "./receiptData";
import styles from "./Receipt.module.css";

type ReceiptViewProps = {
  data: ReceiptData | null;
  onClose(): void;
};

// The fee receipt: one payment on an A4 page with an office copy and a student copy, printed
// through the page's print.
export function ReceiptView({ data, onClose }: ReceiptViewProps) {
  if (!data) return null;
  return (
    <DocumentFrame
      label="Fee receipt"
      paper={a4Portrait}
      screenWidth={794}
      screenHeight={1123}
      pageClassName={styles.page}
      onClose={onClose}
      buttons={
        <>
          <Button tone="plain" onClick={onClose}>
            Dismiss View
          </Button>
          <Button tone="success" icon="fas fa-print" onClick={printCurrentPage}>
            Generate Full Page Print
          </Button>
        </>
      }
    >
      <ReceiptCopy label="Office Copy" data={data} />
      <div className={`${styles.cutLine} receipt-cut-line`}>
        <span className={`${styles.cutLabel} no-print-btn`}>✂ Detach Here</span>
      </div>
      <ReceiptCopy label="Student Copy" data={data} />
    </DocumentFrame>
  );
}
