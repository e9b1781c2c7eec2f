import { memo, useCallback } from "react";
import { formatRupees, formatStudentCode } from "../../shared/format";
import { Badge, IconButton, RowActions, stackClass, stackPlaces, Figure } from "../../shared/kit";
import { textOr } from "../../shared/values";
import { isFullyPaid, rowBalance, type DirectoryRow } from "./directoryRows";
import { computeNextDueDate } from "./nextDueDate";
import styles from "./DirectoryTable.module.css";

type DirectoryTableRowProps = {
  row: DirectoryRow;
  // The student's photo once it has been read; undefined while it has not.
  photo: string | undefined;
  watchAvatar: (element: Element, id: number) => () => void;
  onProfile: (row: DirectoryRow) => void;
  onEdit: (row: DirectoryRow) => void;
  onDelete: (row: DirectoryRow) => void;
  onIdCard: (row: DirectoryRow) => void;
  // Called for a row with dues too, which is told why it gets no certificate yet.
  onCertificate: (row: DirectoryRow) => void;
  // Whether the one-to-one reminder was opened for this row since the view was opened.
  reminded: boolean;
  onRemind: (row: DirectoryRow) => void;
};

// The class of each column's cells for its place in a narrow window, where the ID, the course and
// the phone stand under the name in one cell (the style sheet decides when), headers likewise.
export const directoryStackClasses = stackPlaces([false, true, true, true, false, false]).map(stackClass);
const [idStack, nameStack, courseStack, phoneStack] = directoryStackClasses;

// Memoised: a keystroke in the search box redraws only the rows that appear or disappear.
// The photo is loaded lazily, which starts its load once the row is laid out, after the frame that
// draws the row: a search that brings back rows whose photos were read before otherwise held that
// frame back while the web view loaded each of their pictures again.
export const DirectoryTableRow = memo(function DirectoryTableRow({
  row,
  photo,
  watchAvatar,
  onProfile,
  onEdit,
  onDelete,
  onIdCard,
  onCertificate,
  reminded,
  onRemind,
}: DirectoryTableRowProps) {
  const paid = isFullyPaid(row);
  const waitsForPhoto = Boolean(row.has_photo) && photo === undefined;
  const id = row.id;
  // The photo is read when the avatar comes near the screen.
  const avatarRef = useCallback(
    (element: HTMLSpanElement | null) => (element && waitsForPhoto ? watchAvatar(element, id) : undefined),
    [waitsForPhoto, watchAvatar, id],
  );
  return (
    <tr className={styles.row} data-student-id={row.id}>
      <td className={`${styles.nowrap} ${idStack}`}>
        <strong>{formatStudentCode(row.id)}</strong>
      </td>
      <td className={nameStack}>
        <div className={styles.name}>
          <span className={`${styles.avatar} directory__avatar`} ref={avatarRef}>
            {photo ? <img src={photo} alt="" decoding="async" loading="lazy" /> : <i className="fas fa-user" />}
          </span>
          <span className={`${styles.wrapped} directory__full-name`}>{textOr(row.full_name, "Unknown")}</span>
        </div>
      </td>
      <td className={courseStack}>
        <span className={styles.wrapped}>{textOr(row.course, "N/A")}</span>
      </td>
      <td className={phoneStack}>{textOr(row.contact_number, "N/A")}</td>
      <td className={styles.fee}>
        {paid ? (
          <Badge tone="green">Fully Paid</Badge>
        ) : (
          <div className={styles.feeState}>
            <div>
              <div className={styles.dues}>Dues: <Figure>{formatRupees(rowBalance(row))}</Figure></div>
              <div className={styles.dueDate}>Due: {computeNextDueDate(row.admission_date, row.payment_count)}</div>
            </div>
            <button
              type="button"
              className={`${styles.reminder} ${reminded ? styles.reminderSent : ""} directory__reminder`}
              title="Send 1-on-1 WhatsApp Reminder"
              data-reminded={reminded || undefined}
              onClick={() => onRemind(row)}
            >
              {reminded ? <i className="fas fa-check-double" aria-hidden="true" /> : <i className="fab fa-whatsapp" aria-hidden="true" />}
              {reminded ? " Sent" : " Chat"}
            </button>
          </div>
        )}
      </td>
      <td className={styles.actions}>
        <RowActions>
          <IconButton icon="fas fa-eye" label="View Profile" onClick={() => onProfile(row)} />
          <IconButton icon="fas fa-id-card" label="Generate ID Card" tone="purple" onClick={() => onIdCard(row)} />
          {paid ? (
            <IconButton icon="fas fa-certificate" label="Generate Certificate" tone="amber" onClick={() => onCertificate(row)} />
          ) : (
            <span className={styles.locked}>
              <IconButton icon="fas fa-lock" label="Dues Pending" tone="plain" onClick={() => onCertificate(row)} />
            </span>
          )}
          <IconButton icon="fas fa-edit" label="Edit Student" onClick={() => onEdit(row)} />
          <IconButton icon="fas fa-trash-alt" label="Delete Student" tone="red" onClick={() => onDelete(row)} />
        </RowActions>
      </td>
    </tr>
  );
});
