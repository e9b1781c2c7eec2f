import { useEffect } from "react";
import type { ReactNode } from "react";

type ConfirmDialogProps = {
  open: boolean;
  title: string;
  message: ReactNode;
  onCancel(): void;
  onConfirm(): void;
  // While the confirmed action runs both buttons are disabled, so it cannot start twice.
  busy?: boolean;
};

// A delete question drawn by the page itself: the action runs only on "Yes, Delete".
// Escape and a click beside the card count as "Cancel".
export function ConfirmDialog({ open, title, message, onCancel, onConfirm, busy = false }: ConfirmDialogProps) {
  useEffect(() => {
    if (!open) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !busy) onCancel();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open, busy, onCancel]);

  if (!open) return null;
  return (
    <div
      className="confirm-dialog-backdrop no-print"
      onClick={(event) => {
        if (event.target === event.currentTarget && !busy) onCancel();
      }}
    >
      <div className="confirm-dialog" role="dialog" aria-modal="true" aria-labelledby="confirm-dialog-title">
        <h3 id="confirm-dialog-title" className="confirm-dialog-title">
          <i className="fas fa-exclamation-triangle" /> {title}
        </h3>
        <div className="confirm-dialog-message">{message}</div>
        <div className="confirm-dialog-actions">
          <button type="button" className="confirm-dialog-cancel" onClick={onCancel} disabled={busy}>
            Cancel
          </button>
          <button type="button" className="confirm-dialog-confirm" onClick={onConfirm} disabled={busy}>
            Yes, Delete
          </button>
        </div>
      </div>
    </div>
  );
}
