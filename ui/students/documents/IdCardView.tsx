import { useRef } from "react";
import { a4Portrait, Button, DocumentFrame, overflowBelow, useFittedText } from "../../shared/kit";
import type { FitRule } from "../../shared/kit";
import { InstituteProfile } from "../../shared/pageSettings";
import { textOf } from "../../shared/values";
import { printCurrentPage } from "../../host";
import type { StudentRecord } from "../studentRecord";
import { downloadIdCardPdf } from "./documentPdf";
import { birthDateText, idCardCode, idCardFileName } from "./documentTexts";
import styles from "./IdCard.module.css";

// The element rendered to PDF and printed; tests find it by this id.
export const idCardAreaId = "id-card-download-zone";

// 2.125 x 3.375 in at 96 CSS pixels to the inch.
const cardWidth = 204;
const cardHeight = 324;
// Over the directory: 80 % black with 20 px inside; the buttons 10 px apart, 20 px above the card.
const backdrop = { colour: "rgba(0, 0, 0, 0.8)", padding: "20px" };
const buttonSpacing = { between: 10, below: 20 };

type IdCardViewProps = {
  // The directory's row, with the student's photo when it has been read.
  student: (StudentRecord & { photo?: string | null }) | null;
  onClose(): void;
};

// The name takes the room the four lines below it leave in the body: 15 px while it fits, then
// smaller down to 7 px (the smallest a printed card still reads at), and there as many lines
// as fit, the last one cut with an ellipsis. The four lines always stay on the card.
const nameFit: FitRule = {
  largest: 15,
  smallest: 7,
  step: 0.5,
  lineHeight: 1.15,
  fits: (name) => name.parentElement !== null && overflowBelow(name.parentElement) < 0.05,
  roomAtFloor: (name) => (name.parentElement ? name.clientHeight - overflowBelow(name.parentElement) : 0),
};

type CardLineProps = { caption: string; value: string; className?: string };

function CardLine({ caption, value, className }: CardLineProps) {
  return (
    <div className={styles.line}>
      <span className={styles.caption}>{caption}</span> <span className={className ? `${styles.value} ${className}` : styles.value}>{value}</span>
    </div>
  );
}

// The student's identity card, over the whole window: printed at its own size, or downloaded as
// a one-page PDF of the card's size. Each press of Save PDF starts another download; a
// failure is only logged.
export function IdCardView({ student, onClose }: IdCardViewProps) {
  const cardRef = useRef<HTMLDivElement>(null);
  const nameRef = useRef<HTMLDivElement>(null);
  useFittedText(nameRef, nameFit, student?.full_name);
  if (!student) return null;

  const savePdf = () => {
    const card = cardRef.current;
    if (!card) return;
    downloadIdCardPdf(card, idCardFileName(student.full_name)).catch((error: unknown) => console.warn("ID card PDF failed:", error));
  };

  const photo = typeof student.photo === "string" && student.photo !== "" ? student.photo : null;
  return (
    <DocumentFrame
      label="Identity card"
      paper={a4Portrait}
      screenWidth={cardWidth}
      screenHeight={cardHeight}
      buttonsWidth={420}
      backdrop={backdrop}
      buttonSpacing={buttonSpacing}
      pageClassName={styles.page}
      onClose={onClose}
      buttons={
        <>
          <Button tone="sky" icon="fas fa-print" onClick={printCurrentPage}>
            Print
          </Button>
          <Button tone="success" icon="fas fa-file-pdf" onClick={savePdf}>
            Save PDF
          </Button>
          <Button tone="danger" icon="fas fa-times" onClick={onClose}>
            Close
          </Button>
        </>
      }
    >
      <div ref={cardRef} id={idCardAreaId} className={`${styles.card} receipt-print-zone`}>
        <div className={styles.band}>
          <div className={styles.institute}>{InstituteProfile.instituteName}</div>
          <div className={styles.place}>
            {InstituteProfile.townName}, {InstituteProfile.stateName} | {InstituteProfile.webDomain}
          </div>
        </div>
        {photo ? (
          <img className={`${styles.photo} id-card-photo`} src={photo} alt="" />
        ) : (
          <div className={`${styles.photo} ${styles.placeholder} id-card-photo-placeholder`}>
            <i className="fas fa-user" />
          </div>
        )}
        <div className={styles.body}>
          <div ref={nameRef} className={`${styles.name} id-card-name`}>{textOf(student.full_name)}</div>
          <CardLine caption="ID:" value={idCardCode(student.id)} className={`${styles.code} id-card-code`} />
          <CardLine caption="Course:" value={textOf(student.course)} className={`${styles.course} id-card-course`} />
          <CardLine caption="DOB:" value={birthDateText(student.dob)} className="id-card-dob" />
          <CardLine caption="Phone:" value={textOf(student.contact_number)} className="id-card-phone" />
        </div>
        <div className={styles.foot}>
          <div className={styles.signatureLine} />
          <div className={styles.signatureCaption}>Director&apos;s Signature</div>
        </div>
      </div>
    </DocumentFrame>
  );
}
