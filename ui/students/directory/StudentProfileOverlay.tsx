import { formatIsoDate, formatRupees, formatStudentCode } from "../../shared/format";
import { Badge, Modal } from "../../shared/kit";
import { numberOf, textOf, textOr } from "../../shared/values";
import { isFullyPaid, rowBalance, type DirectoryRow } from "./directoryRows";
import styles from "./StudentProfileOverlay.module.css";

type StudentProfileOverlayProps = {
  row: DirectoryRow;
  photo: string | undefined;
  onClose: () => void;
};

function shown(value: unknown): string {
  return textOr(value, "N/A");
}

function shownDate(value: unknown): string {
  const text = textOf(value);
  return text === "" ? "N/A" : formatIsoDate(text);
}

export function StudentProfileOverlay({ row, photo, onClose }: StudentProfileOverlayProps) {
  const details: { caption: string; value: string; wide?: boolean }[] = [
    { caption: "Father/Husband Name", value: shown(row.guardian_name) },
    { caption: "Date of Birth", value: shownDate(row.dob) },
    { caption: "Gender", value: shown(row.gender) },
    { caption: "Primary Phone", value: shown(row.contact_number) },
    { caption: "WhatsApp", value: shown(row.whatsapp) },
    { caption: "Batch Time", value: shown(row.batch_time) },
    { caption: "Full Address", value: shown(row.address), wide: true },
    { caption: "Highest Education", value: shown(row.education) },
    { caption: "Medium", value: shown(row.medium) },
    { caption: "Previous Course", value: shown(row.prev_course) },
    { caption: "Category", value: shown(row.category) },
    { caption: "BPL", value: shown(row.bpl) },
    { caption: "Disability", value: shown(row.disability) },
  ];

  return (
    <Modal className="profile" width={720} veil="rgba(0, 0, 0, 0.6)" onClose={onClose} title={<span className="profile__name">{textOr(row.full_name, "Unknown")}</span>}>
      <div className={styles.top}>
        <div className={`${styles.photo} profile__photo`}>{photo ? <img src={photo} alt="Student" /> : <i className="fas fa-user" />}</div>
        <div className={styles.summary}>
          <p className={`${styles.line} profile__line`}>
            <b>ID:</b> {formatStudentCode(row.id)} | <b> Enrolled:</b> {shownDate(row.admission_date)}
          </p>
          <div className={`${styles.badges} profile__badges`}>
            <Badge tone="purple">
              {shown(row.course)} ({formatRupees(numberOf(row.total_fee))})
            </Badge>
            {isFullyPaid(row) ? <Badge tone="green">Fully Paid</Badge> : <Badge tone="red">Dues: {formatRupees(rowBalance(row))}</Badge>}
          </div>
        </div>
      </div>
      <div className={`${styles.grid} profile__grid`}>
        {details.map((detail) => (
          <div key={detail.caption} className={detail.wide ? styles.wide : undefined}>
            <div className={`${styles.caption} profile__caption`}>{detail.caption}</div>
            <div className={`${styles.value} profile__value`}>{detail.value}</div>
          </div>
        ))}
      </div>
    </Modal>
  );
}
