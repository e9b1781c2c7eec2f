import { memo, useCallback } from "react";
import { formatRupees, formatStudentCode } from "../../shared/format";
import { isFullyPaid, rowBalance, type DirectoryRow } from "./directoryRows";
import { computeNextDueDate } from "./nextDueDate";

type DirectoryTableRowProps = {
  row: DirectoryRow;
  // The student's photo once it has been read; undefined while it has not.
  photo: string | undefined;
  watchAvatar: (element: Element, id: number) => () => void;
  onProfile: (row: DirectoryRow) => void;
  onEdit: (row: DirectoryRow) => void;
  onDelete: (row: DirectoryRow) => void;
};

function shown(value: unknown, fallback: string): string {
  return value === null || value === undefined || value === "" ? fallback : String(value);
}

// Memoised: a keystroke in the search box redraws only the rows that appear or disappear.
export const DirectoryTableRow = memo(function DirectoryTableRow({ row, photo, watchAvatar, onProfile, onEdit, onDelete }: DirectoryTableRowProps) {
  const paid = isFullyPaid(row);
  const waitsForPhoto = Boolean(row.has_photo) && photo === undefined;
  const id = row.id;
  // The photo is read when the avatar comes near the screen.
  const avatarRef = useCallback(
    (element: HTMLSpanElement | null) => (element && waitsForPhoto ? watchAvatar(element, id) : undefined),
    [waitsForPhoto, watchAvatar, id],
  );
  return (
    <tr data-student-id={row.id}>
      <td>
        <strong className="directory__code">{formatStudentCode(row.id)}</strong>
      </td>
      <td>
        <div className="directory__name">
          <span className="directory__avatar" ref={avatarRef}>
            {photo ? <img src={photo} alt="" decoding="async" /> : <i className="fas fa-user" />}
          </span>
          <span className="directory__full-name">{shown(row.full_name, "Unknown")}</span>
        </div>
      </td>
      <td className="directory__course">{shown(row.course, "N/A")}</td>
      <td className="directory__phone">{shown(row.contact_number, "N/A")}</td>
      <td className="directory__fee-state">
        {paid ? (
          <span className="badge badge--paid">Fully Paid</span>
        ) : (
          <>
            <div className="directory__dues">Dues: {formatRupees(rowBalance(row))}</div>
            <div className="directory__due-date">Due: {computeNextDueDate(row.admission_date, row.payment_count)}</div>
          </>
        )}
      </td>
      <td>
        <div className="directory__actions">
          <button type="button" className="icon-button" title="View Profile" onClick={() => onProfile(row)}>
            <i className="fas fa-eye" />
          </button>
          <button type="button" className="icon-button" title="Edit Student" onClick={() => onEdit(row)}>
            <i className="fas fa-edit" />
          </button>
          <button type="button" className="icon-button icon-button--danger" title="Delete Student" onClick={() => onDelete(row)}>
            <i className="fas fa-trash-alt" />
          </button>
        </div>
      </td>
    </tr>
  );
});
