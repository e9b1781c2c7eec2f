import { memo } from "react";
import { DataTable, IconButton } from "../../shared/kit";
import type { Column } from "../../shared/kit";
import type { BatchRow } from "../../shared/tables/batches";
import { textOf } from "../../shared/values";
import { formatClockTime } from "./batchRules";
import styles from "./BatchTimetableTable.module.css";

type BatchTimetableTableProps = {
  batches: readonly BatchRow[];
  onDelete(batch: BatchRow): void;
};

export const BatchTimetableTable = memo(function BatchTimetableTable({ batches, onDelete }: BatchTimetableTableProps) {
  const columns: Column<BatchRow>[] = [
    {
      header: "BATCH DETAILS",
      cell: (batch) => (
        <>
          <strong className="batch-name">{textOf(batch.batch_name)}</strong>
          <div className={`${styles.course} batch-course`}>{textOf(batch.course)}</div>
        </>
      ),
    },
    {
      header: "SCHEDULE & ROOM",
      cell: (batch) => (
        <>
          <div className={`${styles.hours} batch-hours`}>
            {/* The range breaks between its two times, never inside one. */}
            <span className={styles.clock}>{formatClockTime(textOf(batch.start_time))} -</span>{" "}
            <span className={styles.clock}>{formatClockTime(textOf(batch.end_time))}</span>
          </div>
          <div className={`${styles.place} batch-place`}>
            {textOf(batch.days)} • <strong>{textOf(batch.room)}</strong>
          </div>
        </>
      ),
    },
    {
      header: "FACULTY",
      cell: (batch) => (
        <span className={`${styles.teacher} batch-teacher`}>
          <i className="fas fa-chalkboard-teacher" />
          {textOf(batch.teacher)}
        </span>
      ),
    },
    {
      header: "ACTIONS",
      pinned: 48,
      nowrap: true,
      cell: (batch) => <IconButton icon="fas fa-trash" label="Remove Batch" tone="red" onClick={() => onDelete(batch)} />,
    },
  ];
  return (
    <DataTable
      className="batch-timetable-list"
      columns={columns}
      rows={batches}
      rowKey={(batch) => batch.id}
      rowProps={(batch) => ({ "data-batch-id": batch.id })}
      emptyText="No batches scheduled yet."
    />
  );
});
