import type { DirectoryRow } from "./directoryRows";
import { DirectoryTableRow } from "./DirectoryTableRow";

type DirectoryTableProps = {
  rows: DirectoryRow[];
  onProfile: (row: DirectoryRow) => void;
  onEdit: (row: DirectoryRow) => void;
  onDelete: (row: DirectoryRow) => void;
};

export function DirectoryTable({ rows, onProfile, onEdit, onDelete }: DirectoryTableProps) {
  return (
    <div className="directory__table-card">
      <table className="directory__table">
        <thead>
          <tr>
            <th>ID</th>
            <th>STUDENT NAME</th>
            <th>COURSE</th>
            <th>PHONE</th>
            <th>FEE STATUS</th>
            <th className="directory__actions-head">ACTIONS</th>
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={6} className="directory__empty">
                No students match your filters, or database is empty.
              </td>
            </tr>
          ) : (
            rows.map((row) => <DirectoryTableRow key={row.id} row={row} onProfile={onProfile} onEdit={onEdit} onDelete={onDelete} />)
          )}
        </tbody>
      </table>
    </div>
  );
}
