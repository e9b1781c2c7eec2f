import { useEffect, useRef } from "react";
import type { CSSProperties, ReactNode } from "react";
import { createPortal } from "react-dom";
import { documentOverlayClass, documentPrintRules, printCanvasId } from "./documentPrintRules";
import type { Paper } from "./documentPrintRules";
import { useDialogBehaviour } from "./Modal";
import styles from "./DocumentFrame.module.css";

type DocumentFrameProps = {
  // Said by screen readers for the whole overlay.
  label: string;
  paper: Paper;
  // The page area's size on screen in CSS pixels (794 x 1123 for A4 portrait); it narrows with
  // the window and never gets lower than the height.
  screenWidth: number;
  screenHeight: number;
  // The buttons above the page (dismiss, print, save), right-aligned; never printed.
  buttons: ReactNode;
  // The button bar's widest, when the page is too narrow to hold the buttons in one row (a
  // card); the page's width otherwise.
  buttonsWidth?: number;
  onClose(): void;
  // What the page holds; it is the one thing printed.
  children: ReactNode;
  // The page area's own layout (e.g. a column of copies), beside its frame.
  pageClassName?: string;
  // The veil's colour and the room between the window's edge and the page, where a document
  // has its own; a dark navy veil and 30 by 20 px otherwise.
  backdrop?: { colour: string; padding: string };
  // The room between the buttons and under their bar, where a document has its own; 10 and
  // 15 px otherwise.
  buttonSpacing?: { between: number; below: number };
};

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

// The frame of a printable document (the receipt, the certificate, the identity card): one
// page over the whole window with its buttons above it, closed by Escape like every dialog,
// printed alone through the page's print. Drawn into the body itself, so no layout of the
// view that opened it can clip it, stack above it or add to its printed page.
export function DocumentFrame({ label, paper, screenWidth, screenHeight, buttons, buttonsWidth, onClose, children, pageClassName, backdrop, buttonSpacing }: DocumentFrameProps) {
  const overlayRef = useRef<HTMLDivElement>(null);
  useDialogBehaviour(overlayRef, onClose, false);
  useBodyScrollLock();
  const width: CSSProperties = { maxWidth: screenWidth };
  const barWidth: CSSProperties = {
    maxWidth: buttonsWidth ?? screenWidth,
    ...(buttonSpacing ? { gap: buttonSpacing.between, marginBottom: buttonSpacing.below } : {}),
  };
  const veil: CSSProperties | undefined = backdrop ? { background: backdrop.colour, padding: backdrop.padding } : undefined;
  return createPortal(
    <div ref={overlayRef} className={`${styles.overlay} ${documentOverlayClass}`} role="dialog" aria-modal="true" aria-label={label} tabIndex={-1} style={veil}>
      <style>{documentPrintRules(paper)}</style>
      <div className={`${styles.buttons} no-print-btn`} style={barWidth}>
        {buttons}
      </div>
      <div id={printCanvasId} className={pageClassName ? `${styles.page} ${pageClassName}` : styles.page} style={{ ...width, minHeight: screenHeight }}>
        {children}
      </div>
    </div>,
    document.body,
  );
}
