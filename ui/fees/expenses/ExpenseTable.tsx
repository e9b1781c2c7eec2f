import { memo } from "react";
import { Badge, DataTable, IconButton, Figure } from "../../shared/kit";
import type { Column } from "../../shared/kit";
import { formatIsoDate, formatRupees } from "../../shared/format";
import { numberOf, textOf } from "../../shared/values";
import type { ExpenseRow } from "./expenseData";
import styles from "./ExpenseLedger.module.css";

type ExpenseTableProps = {
  rows: readonly ExpenseRow[];
  onVoid(row: ExpenseRow): void;
};

const categoryColours = { background: "#fee2e2", color: "#b91c1c" };

export const ExpenseTable = memo(function ExpenseTable({ rows, onVoid }: ExpenseTableProps) {
  const columns: Column<ExpenseRow>[] = [
    { header: "TRANSACTION DATE", nowrap: true, cell: (row) => <Figure>{formatIsoDate(row.date)}</Figure> },
    {
      header: "DISBURSEMENT ACCOUNT",
      // Under the date where the box is narrow: the category's pill keeps to one line.
      stacks: true,
      cell: (row) => <Badge colours={categoryColours}>{textOf(row.category)}</Badge>,
    },
    { header: "VOUCHER NOTES / REMARKS", cell: (row) => <div className={styles.remarks}>{textOf(row.remarks)}</div> },
    {
      header: "VOLUME DEBIT",
      align: "right",
      nowrap: true,
      cell: (row) => <Figure className={styles.debit}>-{formatRupees(numberOf(row.amount))}</Figure>,
    },
    {
      header: "VOID",
      pinned: 48,
      align: "center",
      nowrap: true,
      cell: (row) => <IconButton icon="fas fa-trash-alt" label="Void Expense Line" tone="red" onClick={() => onVoid(row)} />,
    },
  ];
  return (
    <DataTable
      className="expense-list"
      stackBelow={720}
      wrapHeaders
      columns={columns}
      rows={rows}
      rowKey={(row) => row.id}
      rowProps={(row) => ({ "data-expense-id": row.id })}
      emptyText="No active debit logs recorded inside selected filters."
    />
  );
});
