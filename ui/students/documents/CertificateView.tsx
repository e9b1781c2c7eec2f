import { useRef } from "react";
import { a4Landscape, Button, DocumentFrame } from "../../shared/kit";
import { useBusyAction } from "../../shared/useBusyAction";
import { printCurrentPage } from "../../host";
import type { StudentRecord } from "../studentRecord";
import { CertificateSheet } from "./CertificateSheet";
import { renderCertificatePdf } from "./documentPdf";
import { issueDateText } from "./documentTexts";
import { saveCertificatePdf } from "./saveCertificate";
import { usePreviewScale } from "./usePreviewScale";
import styles from "./Certificate.module.css";

const sheetWidth = 1122;
const sheetHeight = 793;
// The room left beside the preview: 20 px of veil at each side and as much again of air.
const previewMargin = 80;
// Over the directory: 85 % black, the sheet 40 px from the top and bottom, 20 px from the sides.
const backdrop = { colour: "rgba(0, 0, 0, 0.85)", padding: "40px 20px" };
// Its buttons 15 px apart, 20 px above the sheet.
const buttonSpacing = { between: 15, below: 20 };

type CertificateViewProps = {
  student: StudentRecord | null;
  onClose(): void;
};

// The completion certificate of a student who has paid in full, over the whole window: printed,
// or saved as an A4 landscape PDF where the user picks.
export function CertificateView({ student, onClose }: CertificateViewProps) {
  return student ? <CertificateOverlay student={student} onClose={onClose} /> : null;
}

function CertificateOverlay({ student, onClose }: { student: StudentRecord; onClose(): void }) {
  const saving = useBusyAction();
  const sheetRef = useRef<HTMLDivElement>(null);
  const scale = usePreviewScale(sheetWidth, previewMargin);
  // The page area is exactly as wide as the shrunk sheet, so the frame centres it in the window.
  const shownWidth = Math.floor(sheetWidth * scale);

  const save = () =>
    saving.run(() =>
      saveCertificatePdf(student.full_name, async () => {
        const area = sheetRef.current?.firstElementChild;
        if (!(area instanceof HTMLElement)) throw new Error("The certificate is not on screen.");
        return renderCertificatePdf(area);
      }),
    );

  return (
    <DocumentFrame
      label="Certificate"
      paper={a4Landscape}
      screenWidth={shownWidth}
      screenHeight={Math.round(sheetHeight * scale)}
      backdrop={backdrop}
      buttonSpacing={buttonSpacing}
      onClose={onClose}
      buttons={
        <>
          <Button tone="sky" icon="fas fa-print" onClick={printCurrentPage}>
            Print
          </Button>
          <Button tone="success" icon="fas fa-file-pdf" busy={saving.busy} onClick={() => void save()}>
            {saving.busy ? "Processing..." : "Save High-Res PDF"}
          </Button>
          <Button tone="danger" icon="fas fa-times" onClick={onClose}>
            Close
          </Button>
        </>
      }
    >
      <div ref={sheetRef} className={styles.preview} style={{ transform: `scale(${scale})`, height: sheetHeight * scale }}>
        <CertificateSheet id={student.id} fullName={student.full_name} course={student.course} issueDate={issueDateText()} />
      </div>
    </DocumentFrame>
  );
}
