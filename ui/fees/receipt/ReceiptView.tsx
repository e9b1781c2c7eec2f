import { useEffect } from "react";
import type { CSSProperties } from "react";
import { createPortal } from "react-dom";
import { ReceiptCopy } from "./ReceiptCopy";
import type { ReceiptData } from "./receiptData";
import { printCurrentPage } from "./printPage";
import { receiptPrintRules } from "./receiptPrintRules";

type ReceiptViewProps = {
  data: ReceiptData | null;
  onClose(): void;
};

const styles = {
  overlay: {
    position: "fixed",
    inset: 0,
    zIndex: 99999,
    background: "rgba(15, 23, 42, 0.8)",
    overflowY: "auto",
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    padding: "30px 20px",
    boxSizing: "border-box",
  },
  buttonBar: {
    width: "100%",
    maxWidth: 794,
    display: "flex",
    justifyContent: "flex-end",
    gap: 10,
    marginBottom: 15,
    flexShrink: 0,
  },
  button: {
    border: "none",
    borderRadius: 6,
    padding: "10px 20px",
    fontSize: 14,
    fontWeight: "bold",
    cursor: "pointer",
    color: "#fff",
  },
  canvas: {
    width: "100%",
    maxWidth: 794,
    minHeight: 1123,
    flexShrink: 0,
    background: "#fff",
    boxShadow: "0 10px 40px rgba(0, 0, 0, 0.5)",
    fontFamily: "Arial, sans-serif",
    display: "flex",
    flexDirection: "column",
    boxSizing: "border-box",
  },
  cutLine: { position: "relative", borderTop: "2px dashed #000", flexShrink: 0 },
  cutLabel: {
    position: "absolute",
    top: 0,
    left: "50%",
    transform: "translate(-50%, -50%)",
    background: "#fff",
    color: "#64748b",
    fontSize: 11,
    fontWeight: "bold",
    padding: "0 10px",
    whiteSpace: "nowrap",
  },
} satisfies Record<string, CSSProperties>;

// The body must not scroll behind the overlay; it scrolls again once the overlay goes.
function useBodyScrollLock() {
  useEffect(() => {
    const previous = document.body.style.overflow;
    document.body.style.overflow = "hidden";
    return () => {
      document.body.style.overflow = previous;
    };
  }, []);
}

function ReceiptOverlay({ data, onClose }: { data: ReceiptData; onClose(): void }) {
  useBodyScrollLock();
  return (
    <div className="receipt-overlay" role="dialog" aria-modal="true" aria-label="Fee receipt" style={styles.overlay}>
      <style>{receiptPrintRules}</style>
      <div className="no-print-btn receipt-buttons" style={styles.buttonBar}>
        <button type="button" onClick={onClose} style={{ ...styles.button, background: "#64748b" }}>
          Dismiss View
        </button>
        <button type="button" onClick={printCurrentPage} style={{ ...styles.button, background: "#10b981" }}>
          <i className="fas fa-print" /> Generate Full Page Print
        </button>
      </div>
      <div id="print-canvas" style={styles.canvas}>
        <ReceiptCopy label="Office Copy" data={data} />
        <div className="receipt-cut-line" style={styles.cutLine}>
          <span className="no-print-btn" style={styles.cutLabel}>
            ✂ Detach Here
          </span>
        </div>
        <ReceiptCopy label="Student Copy" data={data} />
      </div>
    </div>
  );
}

// The fee receipt: one payment on an A4 page with an office copy and a student copy, over the
// whole window, printed through the page's print. Drawn into the body itself, so no layout of
// the view that opened it can clip it, stack above it or add to its printed page.
export function ReceiptView({ data, onClose }: ReceiptViewProps) {
  if (!data) return null;
  return createPortal(<ReceiptOverlay data={data} onClose={onClose} />, document.body);
}
