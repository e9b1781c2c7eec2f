import { memo } from "react";
import { Badge, DataTable, IconButton, Figure } from "../../shared/kit";
import type { Column } from "../../shared/kit";
import { formatIsoDateWithMonthName, formatRupees } from "../../shared/format";
import type { StaffRow } from "../../shared/tables/staff";
import { numberOf, textOf, textOr } from "../../shared/values";
import { staffRoleColours } from "./staffRules";
import styles from "./StaffTable.module.css";

type StaffTableProps = {
  rows: readonly StaffRow[];
  onRemove(row: StaffRow): void;
};

export const StaffTable = memo(function StaffTable({ rows, onRemove }: StaffTableProps) {
  const columns: Column<StaffRow>[] = [
    {
      header: "EMPLOYEE FIELD IDENTITY",
      cell: (row) => (
        <div>
          <strong className={`${styles.name} staff-name`}>{textOr(row.name, "UNNAMED STAFF")}</strong>
          <div className={`${styles.contact} staff-contact`}>Ph: {textOr(row.contact_number, "Not Logged")}</div>
        </div>
      ),
    },
    {
      header: "SYSTEM ROLE",
      cell: (row) => <Badge colours={staffRoleColours(textOf(row.role))}>{textOr(row.role, "Staff")}</Badge>,
    },
    { header: "JOINING TIMELINE", nowrap: true, stacks: true, cell: (row) => <Figure>{textOr(formatIsoDateWithMonthName(textOf(row.joining_date)), "N/A")}</Figure> },
    {
      header: "SALARY RATE",
      align: "right",
      nowrap: true,
      cell: (row) => <Figure className={styles.salary}>{formatRupees(numberOf(row.salary))}</Figure>,
    },
    {
      header: "DROP",
      pinned: 48,
      nowrap: true,
      cell: (row) => <IconButton icon="fas fa-trash-alt" label="Remove Employee" tone="red" onClick={() => onRemove(row)} />,
    },
  ];
  return (
    <DataTable
      stackBelow={560}
      wrapHeaders
      className="staff-directory"
      columns={columns}
      rows={rows}
      rowKey={(row) => row.id}
      rowProps={(row) => ({ "data-staff-id": row.id })}
      emptyText="No active staff parameters logged inside matching filters."
    />
  );
});
