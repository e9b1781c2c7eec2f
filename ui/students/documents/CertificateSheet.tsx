import { textOf } from "../../shared/values";
import { InstituteProfile } from "../../shared/pageSettings";
import { certificateCode } from "./documentTexts";
import styles from "./Certificate.module.css";

// The element rendered to PDF and printed; tests and the save find it by this id.
export const certificateAreaId = "certificate-download-zone";

type CertificateSheetProps = {
  id: number;
  fullName: unknown;
  course: unknown;
  issueDate: string;
};

// The ribbons behind the seal: a V cut into each foot. Drawn as SVG because html2canvas, which
// makes the PDF's image, ignores clip-path; the gradient runs down the ribbon.
function Ribbon({ side }: { side: "left" | "right" }) {
  const gradientId = `certificate-ribbon-${side}`;
  const [from, to] = side === "left" ? ["#991b1b", "#dc2626"] : ["#7f1d1d", "#b91c1c"];
  return (
    <svg className={`${styles.ribbon} ${side === "left" ? styles.ribbonLeft : styles.ribbonRight}`} viewBox="0 0 35 90" aria-hidden="true">
      <defs>
        <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor={from} />
          <stop offset="1" stopColor={to} />
        </linearGradient>
      </defs>
      <polygon points="0,0 35,0 35,90 17.5,72 0,90" fill={`url(#${gradientId})`} />
    </svg>
  );
}

function Seal() {
  return (
    <div className={styles.seal}>
      <Ribbon side="left" />
      <Ribbon side="right" />
      <div className={styles.disc}>
        <i className={`fas fa-graduation-cap ${styles.sealIcon}`} />
        <div className={styles.sealName}>{InstituteProfile.instituteName}</div>
        <div className={styles.sealRule} />
        <div className={styles.sealWord}>CERTIFIED</div>
      </div>
    </div>
  );
}

// The completion certificate, at the size of an A4 landscape sheet (1122 x 793 CSS pixels).
// Every style it needs is on the sheet or inside it: html2pdf.js renders a copy of it away
// from the overlay around it.
export function CertificateSheet({ id, fullName, course, issueDate }: CertificateSheetProps) {
  return (
    <div id={certificateAreaId} className={`${styles.sheet} receipt-print-zone`}>
      <div className={styles.outerFrame}>
        <div className={styles.goldFrame}>
          <div className={styles.field}>
            <span className={`${styles.corner} ${styles.topLeft}`} />
            <span className={`${styles.corner} ${styles.topRight}`} />
            <span className={`${styles.corner} ${styles.bottomLeft}`} />
            <span className={`${styles.corner} ${styles.bottomRight}`} />
            <div className={styles.veil} />
            <div className={styles.watermark} aria-hidden="true">
              {InstituteProfile.instituteName}
            </div>
            <div className={styles.column}>
              <div className={styles.heading}>{InstituteProfile.instituteName}</div>
              <div className={styles.tagline}>
                A Premier IT Education Institute • {InstituteProfile.townName}, {InstituteProfile.stateAbbreviation}
              </div>
              <div className={styles.title}>
                Certificate of <span className={styles.titleWord}>Excellence</span>
              </div>
              <div className={styles.line}>This is proudly presented to</div>
              <div className={`${styles.name} certificate-student-name`}>{textOf(fullName)}</div>
              <div className={`${styles.line} ${styles.reason}`}>
                for successfully completing the rigorous academic requirements and demonstrating outstanding proficiency in the
                comprehensive program of
              </div>
              <div className={`${styles.course} certificate-course`}>{textOf(course)}</div>
              <div className={styles.foot}>
                <div className={styles.footBlock}>
                  <div className={`${styles.issueDate} certificate-issue-date`}>{issueDate}</div>
                  <div className={styles.footRule} />
                  <div className={styles.footCaption}>DATE OF ISSUE</div>
                  <div className={`${styles.footNote} certificate-code`}>{certificateCode(id)}</div>
                </div>
                <Seal />
                <div className={styles.footBlock}>
                  <div className={styles.signature}>{InstituteProfile.directorSignature}</div>
                  <div className={styles.footRule} />
                  <div className={styles.director}>DIRECTOR</div>
                  <div className={`${styles.footNote} ${styles.directorNote}`}>{InstituteProfile.instituteName}</div>
                </div>
              </div>
            </div>
          </div>
        </div>
      </div>
    </div>
  );
}
