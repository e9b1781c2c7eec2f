import { formatIsoDate, formatRupees, formatStudentCode } from "../../shared/format";
import { isFullyPaid, rowBalance, type DirectoryRow } from "./directoryRows";

type StudentProfileOverlayProps = {
  row: DirectoryRow;
  photo: string | undefined;
  onClose: () => void;
};

function shown(value: unknown): string {
  return value === null || value === undefined || value === "" ? "N/A" : String(value);
}

function shownDate(value: unknown): string {
  return value === null || value === undefined || value === "" ? "N/A" : formatIsoDate(String(value));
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
    <div className="overlay" role="dialog" aria-label="Student Profile">
      <div className="overlay__panel profile">
        <button type="button" className="overlay__close" onClick={onClose} aria-label="Close">
          ×
        </button>
        <div className="profile__top">
          <div className="profile__photo">{photo ? <img src={photo} alt="Student" /> : <i className="fas fa-user" />}</div>
          <div>
            <h2 className="profile__name">{row.full_name ? String(row.full_name) : "Unknown"}</h2>
            <p className="profile__line">
              <b>ID:</b> {formatStudentCode(row.id)} | <b> Enrolled:</b> {shownDate(row.admission_date)}
            </p>
            <div className="profile__badges">
              <span className="badge badge--course">
                {shown(row.course)} ({formatRupees(Number(row.total_fee) || 0)})
              </span>
              {isFullyPaid(row) ? (
                <span className="badge badge--paid">Fully Paid</span>
              ) : (
                <span className="badge badge--dues">Dues: {formatRupees(rowBalance(row))}</span>
              )}
            </div>
          </div>
        </div>
        <div className="profile__grid">
          {details.map((detail) => (
            <div key={detail.caption} className={detail.wide ? "profile__grid--wide" : undefined}>
              <div className="profile__caption">{detail.caption}</div>
              <div className="profile__value">{detail.value}</div>
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
