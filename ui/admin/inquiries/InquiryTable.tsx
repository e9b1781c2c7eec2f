import { memo } from "react";
import { DataTable, IconButton, StatusSelect } from "../../shared/kit";
import type { Column } from "../../shared/kit";
import { formatIsoDateWithMonthName } from "../../shared/format";
import { textOf } from "../../shared/values";
import type { InquiryRow } from "./inquiryData";
import { inquiryStatusColour, inquiryStatuses } from "./inquiryRules";
import styles from "./InquiryTable.module.css";

type InquiryTableProps = {
  inquiries: readonly InquiryRow[];
  onChangeStatus(inquiry: InquiryRow, status: string): Promise<void>;
  onRemove(inquiry: InquiryRow): void;
};

function rowClass(status: string): string | undefined {
  if (status === "Joined") return styles.joinedRow;
  if (status === "Not Interested") return styles.lostRow;
  return undefined;
}

export const InquiryTable = memo(function InquiryTable({ inquiries, onChangeStatus, onRemove }: InquiryTableProps) {
  const columns: Column<InquiryRow>[] = [
    {
      header: "CANDIDATE IDENTITY",
      cell: (inquiry) => (
        <div>
          <strong className={`${styles.name} inquiry-name`}>{textOf(inquiry.candidate_name)}</strong>
          <div className={`${styles.contact} inquiry-contact`}>
            Ph: {textOf(inquiry.phone_number)} • <span className={styles.source}>{textOf(inquiry.lead_source)}</span>
          </div>
          {textOf(inquiry.notes) !== "" && <div className={`${styles.notes} inquiry-notes`}>&quot;{textOf(inquiry.notes)}&quot;</div>}
        </div>
      ),
    },
    { header: "INTEREST TRACK", stacks: true, cell: (inquiry) => <span className="inquiry-course">{textOf(inquiry.course_interested)}</span> },
    {
      header: "REMINDER DATE",
      nowrap: true,
      cell: (inquiry) => (
        <span className={`${styles.date} inquiry-date`}>
          <i className="far fa-calendar-alt" /> {formatIsoDateWithMonthName(inquiry.follow_up_date, { withYear: false })}
        </span>
      ),
    },
    {
      header: "SHIFT STATUS",
      pinned: 132,
      nowrap: true,
      cell: (inquiry) => (
        <StatusSelect
          label="Inquiry status"
          value={textOf(inquiry.status)}
          options={inquiryStatuses}
          colours={{ color: inquiryStatusColour(textOf(inquiry.status)) }}
          onChange={(status) => onChangeStatus(inquiry, status)}
        />
      ),
    },
    {
      header: "ACTION",
      pinned: 68,
      nowrap: true,
      cell: (inquiry) => <IconButton icon="fas fa-trash-alt" label="Delete Inquiry" tone="red" onClick={() => onRemove(inquiry)} />,
    },
  ];
  return (
    <DataTable
      stackBelow={560}
      wrapHeaders
      className="inquiry-ledger"
      columns={columns}
      rows={inquiries}
      rowKey={(inquiry) => inquiry.id}
      rowProps={(inquiry) => ({
        "data-inquiry-id": inquiry.id,
        "data-inquiry-status": textOf(inquiry.status),
        className: rowClass(textOf(inquiry.status)),
      })}
      emptyText="No active inquiries match your search options."
    />
  );
});
