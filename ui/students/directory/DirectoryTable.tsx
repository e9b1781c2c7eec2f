import { useRef } from "react";
import type { DirectoryRow } from "./directoryRows";
import { DirectoryTableRow } from "./DirectoryTableRow";
import { useVisibleRows } from "../../shared/kit";
import styles from "./DirectoryTable.module.css";

type DirectoryTableProps = {
  rows: DirectoryRow[];
  photos: ReadonlyMap<number, string>;
  watchAvatar: (element: Element, id: number) => () => void;
  onProfile: (row: DirectoryRow) => void;
  onEdit: (row: DirectoryRow) => void;
  onDelete: (row: DirectoryRow) => void;
  onIdCard: (row: DirectoryRow) => void;
  onCertificate: (row: DirectoryRow) => void;
  remindedIds: ReadonlySet<number>;
  onRemind: (row: DirectoryRow) => void;
};

// Every row has this height (DirectoryTable.module.css), so the rows off screen are stood in for by two
// spacer lines of the right height and only the rows near the visible area are drawn.
export const directoryRowHeight = 58;
const overscanRows = 3;
const firstDrawRows = 20;

function Spacer({ rows }: { rows: number }) {
  if (rows <= 0) return null;
  return (
    <tr className={`${styles.spacer} directory__spacer`} aria-hidden="true" style={{ height: rows * directoryRowHeight }}>
      <td colSpan={6} />
    </tr>
  );
}

export function DirectoryTable({
  rows,
  photos,
  watchAvatar,
  onProfile,
  onEdit,
  onDelete,
  onIdCard,
  onCertificate,
  remindedIds,
  onRemind,
}: DirectoryTableProps) {
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const { start, end } = useVisibleRows(bodyRef, rows.length, directoryRowHeight, overscanRows, firstDrawRows);

  return (
    <div className={styles.card}>
      <table className={`${styles.table} directory__table`} data-row-count={rows.length}>
        <thead>
          <tr>
            <th>ID</th>
            <th>STUDENT NAME</th>
            <th>COURSE</th>
            <th>PHONE</th>
            <th>FEE STATUS</th>
            <th className={styles.actionsHead}>ACTIONS</th>
          </tr>
        </thead>
        <tbody ref={bodyRef}>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={6} className={styles.empty}>
                No students match your filters, or database is empty.
              </td>
            </tr>
          ) : (
            <>
              <Spacer rows={start} />
              {rows.slice(start, end).map((row) => (
                <DirectoryTableRow
                  key={row.id}
                  row={row}
                  photo={photos.get(row.id)}
                  watchAvatar={watchAvatar}
                  onProfile={onProfile}
                  onEdit={onEdit}
                  onDelete={onDelete}
                  onIdCard={onIdCard}
                  onCertificate={onCertificate}
                  reminded={remindedIds.has(row.id)}
                  onRemind={onRemind}
                />
              ))}
              <Spacer rows={rows.length - end} />
            </>
          )}
        </tbody>
      </table>
    </div>
  );
}
