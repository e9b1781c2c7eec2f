import { useRef } from "react";
import { linesOf, overflowBelow, useFittedText } from "../../shared/kit";
import type { FitRule } from "../../shared/kit";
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

// The name is set in 58 px on one line while the sheet holds it, then smaller; below 36 px it
// may take two lines, down to 16 px; a name too long even then keeps two lines, cut with an
// ellipsis. The column under it (the course and the foot row) always stays on the sheet.
const oneLineFloor = 36;
const nameLineHeight = 1.15;
const columnOverflow = (name: HTMLElement) => (name.parentElement ? overflowBelow(name.parentElement) : 0);
const nameFit: FitRule = {
  largest: 58,
  smallest: 16,
  step: 1,
  lineHeight: nameLineHeight,
  fits: (name, size) => linesOf(name) <= (size >= oneLineFloor ? 1 : 2) && columnOverflow(name) < 0.05,
  roomAtFloor: (name) => Math.min(2 * nameFit.smallest * nameLineHeight, name.clientHeight - columnOverflow(name)),
};

// The two ribbons behind the seal, each 35 x 90 px with a V cut into its foot, turned 15
// degrees outwards. A picture rather than shapes of the page: html2canvas, which makes the
// PDF's image, ignores clip-path and left the page's own SVG out, while it draws pictures.
function ribbon(gradient: string, left: number, angle: number): string {
  const right = left + 35;
  const middle = left + 17.5;
  return `<polygon points="${left},60 ${right},60 ${right},150 ${middle},132 ${left},150" fill="url(#${gradient})" transform="rotate(${angle} ${middle} 105)"/>`;
}

function gradient(id: string, from: string, to: string): string {
  return `<linearGradient id="${id}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${from}"/><stop offset="1" stop-color="${to}"/></linearGradient>`;
}

const ribbonsPicture =
  "data:image/svg+xml," +
  encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" width="160" height="160" viewBox="0 0 160 160">' +
      `<defs>${gradient("left", "#991b1b", "#dc2626")}${gradient("right", "#7f1d1d", "#b91c1c")}</defs>` +
      ribbon("left", 32, 15) +
      ribbon("right", 93, -15) +
      "</svg>",
  );

function Seal() {
  return (
    <div className={styles.seal}>
      <img className={styles.ribbons} src={ribbonsPicture} alt="" />
      <div className={styles.ring}>
        <div className={styles.disc}>
          <i className={`fas fa-graduation-cap ${styles.sealIcon}`} />
          <div className={styles.sealName}>{InstituteProfile.instituteName}</div>
          <div className={styles.sealRule} />
          <div className={styles.sealWord}>CERTIFIED</div>
        </div>
      </div>
    </div>
  );
}

// The completion certificate, at the size of an A4 landscape sheet (1122 x 793 CSS pixels).
// Every style it needs is on the sheet or inside it: html2pdf.js renders a copy of it away
// from the overlay around it.
export function CertificateSheet({ id, fullName, course, issueDate }: CertificateSheetProps) {
  const nameRef = useRef<HTMLDivElement>(null);
  useFittedText(nameRef, nameFit, `${textOf(fullName)}\n${textOf(course)}`);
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
              <div ref={nameRef} className={`${styles.name} certificate-student-name`}>{textOf(fullName)}</div>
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
