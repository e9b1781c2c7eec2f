import type { ReactNode } from "react";
import { Button, Modal } from "./kit";
import styles from "./ConfirmDialog.module.css";

type ConfirmDialogProps = {
  open: boolean;
  title: string;
  message: ReactNode;
  onCancel(): void;
  onConfirm(): void;
  // While the confirmed action runs both buttons are disabled, so it cannot start twice.
  busy?: boolean;
  // The veil's shade, where the question has its own (see Modal).
  veil?: string;
};

// A delete question drawn by the page itself: the action runs only on "Yes, Delete".
// Escape, the close button and a click beside the card count as "Cancel".
export function ConfirmDialog({ open, title, message, onCancel, onConfirm, busy = false, veil }: ConfirmDialogProps) {
  if (!open) return null;
  return (
    <Modal
      className="confirm-dialog"
      width={440}
      busy={busy}
      veil={veil}
      onClose={onCancel}
      title={
        <span className="confirm-dialog-title">
          <i className={`fas fa-exclamation-triangle ${styles.icon}`} /> {title}
        </span>
      }
      footer={
        <span className={`${styles.actions} confirm-dialog-actions`}>
          <Button tone="plain" onClick={onCancel} disabled={busy}>
            Cancel
          </Button>
          <Button tone="danger" onClick={onConfirm} disabled={busy}>
            Yes, Delete
          </Button>
        </span>
      }
    >
      <div className={`${styles.message} confirm-dialog-message`}>{message}</div>
    </Modal>
  );
}

// The line of a delete question that says what cannot be undone.
export function ConfirmWarning({ children }: { children: ReactNode }) {
  return <span className={styles.warning}>{children}</span>;
}
