import { memo } from "react";
import { Badge, DataTable, IconButton, Figure } from "../../shared/kit";
import type { Column } from "../../shared/kit";
import { textOf } from "../../shared/values";
import { driveDate, listedPackage, statusColours, type PlacementRecord } from "./placementRules";
import styles from "./PlacementTable.module.css";

type PlacementTableProps = {
  records: readonly PlacementRecord[];
  onDelete(record: PlacementRecord): void;
};

export const PlacementTable = memo(function PlacementTable({ records, onDelete }: PlacementTableProps) {
  const columns: Column<PlacementRecord>[] = [
    {
      header: "PLACED ALUMNI PROFILE",
      cell: (record) => (
        <>
          <strong>{textOf(record.full_name)}</strong>
          <div className={styles.sub}>{textOf(record.course)}</div>
        </>
      ),
    },
    {
      header: "EMPLOYMENT NODE",
      cell: (record) => (
        <>
          <strong>{textOf(record.company_name)}</strong>
          <div className={styles.sub}>{textOf(record.designation)}</div>
        </>
      ),
    },
    { header: "DRIVE DATE", nowrap: true, stacks: true, cell: (record) => <Figure>{driveDate(record.placement_date)}</Figure> },
    { header: "VOLUME CTC", nowrap: true, stacks: true, cell: (record) => <strong className="placement-package"><Figure>{listedPackage(record.package_ctc)}</Figure></strong> },
    {
      header: "MILESTONE",
      nowrap: true,
      // Under the date and the package where the box is narrow: the pill keeps to one line.
      stacks: true,
      cell: (record) => <Badge colours={statusColours(textOf(record.status))}>{textOf(record.status)}</Badge>,
    },
    {
      header: "VOID",
      pinned: 48,
      nowrap: true,
      cell: (record) => <IconButton icon="fas fa-trash-alt" label="Delete Placement" tone="red" onClick={() => onDelete(record)} />,
    },
  ];
  return (
    <DataTable
      stackBelow={880}
      className="placement-list"
      columns={columns}
      rows={records}
      rowKey={(record) => record.id}
      rowProps={(record) => ({ "data-placement-id": record.id })}
      emptyText="No hiring events logged matching criteria filters."
    />
  );
});
