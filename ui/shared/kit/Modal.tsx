import { useId, useLayoutEffect, useRef } from "react";
import type { ReactNode, RefObject } from "react";
import { createPortal } from "react-dom";
import { focusableIn, isInnermostDialog, pushDialog, removeDialog } from "./modalStack";
import styles from "./Modal.module.css";

type ModalProps = {
  title: ReactNode;
  onClose(): void;
  children: ReactNode;
  // Buttons under the body, at its right.
  footer?: ReactNode;
  // The card's widest; it narrows with the window.
  width?: number;
  // While set (an action under way) neither Escape, the backdrop nor the close button closes it.
  busy?: boolean;
  // Kept in the printed page (a document overlay); other dialogs are left out of print.
  printable?: boolean;
  className?: string;
  // "light" veils the page in white instead of darkening it (a small form over a form).
  backdrop?: "dark" | "light";
  // The dark veil's shade (a CSS colour) where the dialog has its own; navy at 70 % otherwise.
  veil?: string;
};

// The one dialog frame of the page: drawn over everything at the document's end, closed by
// Escape, the close button or a click on the backdrop, keeping the keyboard focus inside while
// open and handing it back to where it was when closed.
export function Modal({ title, onClose, children, footer, width = 560, busy = false, printable = false, className, backdrop = "dark", veil }: ModalProps) {
  const cardRef = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useDialogBehaviour(cardRef, onClose, busy);

  const requestClose = () => {
    if (!busy) onClose();
  };

  // "dialog-veil" tells the page's sheet that a dialog is open (see styles.css).
  const backdropClass = [styles.backdrop, "dialog-veil", backdrop === "light" ? styles.light : "", printable ? "" : "no-print"].filter(Boolean).join(" ");
  return createPortal(
    <div
      className={backdropClass}
      style={veil !== undefined && backdrop === "dark" ? { background: veil } : undefined}
      onMouseDown={(event) => {
        // The second press of a double click that opened the dialog belongs to that click.
        if (event.target === event.currentTarget && event.detail < 2) requestClose();
      }}
    >
      <div
        ref={cardRef}
        className={className ? `${styles.card} ${className}` : styles.card}
        style={{ maxWidth: width }}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
      >
        <div className={`${styles.head} no-print`}>
          <h3 id={titleId} className={styles.title}>
            {title}
          </h3>
          <button type="button" className={styles.close} aria-label="Close" title="Close" onClick={requestClose} disabled={busy}>
            &times;
          </button>
        </div>
        <div className={styles.body}>{children}</div>
        {footer !== undefined && <div className={`${styles.footer} no-print`}>{footer}</div>}
      </div>
    </div>,
    document.body,
  );
}

// What makes a box a dialog, whatever it looks like: the innermost open dialog closes on Escape
// (unless busy), keeps Tab and Shift+Tab inside itself, takes the focus when it opens and
// hands it back to where it was when it closes. The document frame shares it.
export function useDialogBehaviour(boxRef: RefObject<HTMLElement | null>, onClose: () => void, busy: boolean): void {
  const closeRef = useRef({ onClose, busy });
  closeRef.current = { onClose, busy };

  // Before the dialog is first painted: a dialog opened by an answer rather than a click would
  // otherwise be on screen a frame or more before it took the focus and heard Escape.
  useLayoutEffect(() => {
    const id = pushDialog();
    const previouslyFocused = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const box = boxRef.current;
    if (box && !box.contains(document.activeElement)) (focusableIn(box)[0] ?? box).focus();

    const onKeyDown = (event: KeyboardEvent) => {
      if (!isInnermostDialog(id) || !boxRef.current) return;
      if (event.key === "Escape") {
        event.preventDefault();
        if (!closeRef.current.busy) closeRef.current.onClose();
      } else if (event.key === "Tab") {
        keepFocusInside(boxRef.current, event);
      }
    };
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      removeDialog(id);
      if (previouslyFocused?.isConnected) previouslyFocused.focus();
    };
  }, [boxRef]);
}

// Tab from the last control goes to the first and Shift+Tab from the first to the last.
function keepFocusInside(card: HTMLElement, event: KeyboardEvent): void {
  const focusable = focusableIn(card);
  if (focusable.length === 0) {
    event.preventDefault();
    card.focus();
    return;
  }
  const first = focusable[0];
  const last = focusable[focusable.length - 1];
  const active = document.activeElement;
  if (event.shiftKey && (active === first || active === card)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && active === last) {
    event.preventDefault();
    first.focus();
  } else if (!card.contains(active)) {
    event.preventDefault();
    first.focus();
  }
}
