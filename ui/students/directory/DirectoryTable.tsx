import { useRef, type CSSProperties } from "react";
import type { DirectoryRow } from "./directoryRows";
import { DirectoryTableRow, directoryStackClasses } from "./DirectoryTableRow";
import { pinnedCell, stackedAttribute, usePinnedEnd, useStackedColumns, useVisibleRows } from "../../shared/kit";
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

// Every row has one height, at least this one (DirectoryTable.module.css) and more when a drawn row
// needs more lines for its name or course; the rows off screen are stood in for by two spacer
// lines of that height times their count and only the rows near the visible area are drawn.
export const directoryRowHeight = 58;
const overscanRows = 3;
const columnCount = 6;

function Spacer({ rows, rowHeight }: { rows: number; rowHeight: number }) {
  if (rows <= 0) return null;
  return (
    <tr className={`${styles.spacer} directory__spacer`} data-spacer="true" aria-hidden="true" style={{ height: rows * rowHeight }}>
      <td colSpan={columnCount} />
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
  // In a window too narrow for every column side by side the ID, the course and the phone stand
  // under the name; should that not do, the fee status (with its reminder button) and the
  // actions stay pinned at the right while the rest scrolls under them. Each measure sees the
  // table as the one before it left it: the stacking, then the pinning, then the rows' height.
  const tableRef = useRef<HTMLTableElement>(null);
  const stacked = useStackedColumns(tableRef, true);
  const pinned = usePinnedEnd(tableRef, columnCount);
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const { start, end, rowHeight } = useVisibleRows(bodyRef, rows.length, directoryRowHeight, overscanRows);
  const bodyStyle = { "--row-height": `${rowHeight}px` } as CSSProperties;
  const head = (index: number) => pinnedCell(pinned, index);

  return (
    <div className={styles.card}>
      <table ref={tableRef} className={`${styles.table} directory__table`} data-row-count={rows.length} {...(stacked ? { [stackedAttribute]: "" } : {})}>
        <thead>
          <tr>
            {["ID", "STUDENT NAME", "COURSE", "PHONE", "FEE STATUS", "ACTIONS"].map((title, index) => (
              <th
                key={title}
                className={
                  [head(index).className, directoryStackClasses[index], index === columnCount - 1 ? styles.actionsHead : ""].filter(Boolean).join(" ") ||
                  undefined
                }
                style={head(index).style}
              >
                {title}
              </th>
            ))}
          </tr>
        </thead>
        <tbody ref={bodyRef} style={bodyStyle}>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={columnCount} className={styles.empty}>
                No students match your filters, or database is empty.
              </td>
            </tr>
          ) : (
            <>
              <Spacer rows={start} rowHeight={rowHeight} />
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
                  pinned={pinned}
                />
              ))}
              <Spacer rows={rows.length - end} rowHeight={rowHeight} />
            </>
          )}
        </tbody>
      </table>
    </div>
  );
}
