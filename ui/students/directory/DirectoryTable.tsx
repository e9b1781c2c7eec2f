import { useMemo, useRef } from "react";
import type { DirectoryRow } from "./directoryRows";
import { DirectoryTableRow, directoryStackClasses } from "./DirectoryTableRow";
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

// A row is at least this tall (DirectoryTable.module.css), more when its name or course needs
// more lines; only the rows near the screen are drawn, the others stood in for by two spacers.
export const directoryRowHeight = 46;
const overscanRows = 3;
const columnCount = 6;

function Spacer({ height }: { height: number }) {
  if (height <= 0) return null;
  return (
    <tr className={`${styles.spacer} directory__spacer`} data-spacer="true" aria-hidden="true" style={{ height }}>
      <td colSpan={columnCount} />
    </tr>
  );
}

const headClasses = [...directoryStackClasses.slice(0, 4), styles.feeHead, styles.actionsHead];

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
  // In a box too narrow for every column side by side the ID, the course and the phone stand
  // under the name; should that not do, the fee status (with its reminder button) and the actions
  // stay at the right while the rest scrolls under them. The style sheet decides both.
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const keys = useMemo(() => rows.map((row) => row.id), [rows]);
  const { start, end, before, after } = useVisibleRows(bodyRef, keys, directoryRowHeight, overscanRows);

  return (
    <div className={styles.card}>
      <table className={`${styles.table} directory__table`} data-row-count={rows.length}>
        <thead>
          <tr>
            {["ID", "STUDENT NAME", "COURSE", "PHONE", "FEE STATUS", "ACTIONS"].map((title, index) => (
              <th key={title} className={headClasses[index] || undefined}>
                {title}
              </th>
            ))}
          </tr>
        </thead>
        <tbody ref={bodyRef}>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={columnCount} className={styles.empty}>
                No students match your filters, or database is empty.
              </td>
            </tr>
          ) : (
            <>
              <Spacer height={before} />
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
              <Spacer height={after} />
            </>
          )}
        </tbody>
      </table>
    </div>
  );
}
