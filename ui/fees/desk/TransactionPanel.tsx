import { memo, useMemo, useRef } from "react";
import { formatDateTime, formatRupees } from "../../shared/format";
import { FilterSelect, IconButton, ListToolbar, Panel, RowActions, SearchInput, useVisibleRows, Figure } from "../../shared/kit";
import { formatReceiptCode } from "../receipt/receiptCode";
import type { FeeTransactionRow } from "./feeDeskData";
import { allModesLabel, paymentModes } from "./paymentModes";
import type { ModeFilter } from "./paymentModes";
import styles from "./TransactionPanel.module.css";

type TransactionPanelProps = {
  rows: readonly FeeTransactionRow[];
  search: string;
  modeFilter: ModeFilter;
  onSearch(search: string): void;
  onModeFilter(mode: ModeFilter): void;
  onReprint(row: FeeTransactionRow): void;
  onEdit(row: FeeTransactionRow): void;
  onDelete(row: FeeTransactionRow): void;
};

type RowActionProps = Pick<TransactionPanelProps, "onReprint" | "onEdit" | "onDelete">;

const modeFilterOptions = [{ value: "All", label: allModesLabel }, ...paymentModes.map((mode) => ({ value: mode.value, label: mode.filterLabel }))];

const TransactionItem = memo(function TransactionItem({ row, onReprint, onEdit, onDelete }: { row: FeeTransactionRow } & RowActionProps) {
  return (
    <li className={`${styles.item} fees-transaction`} data-receipt-no={row.receipt_no}>
      <div className={styles.text}>
        <strong className={`${styles.name} fees-transaction__name`}>{row.full_name}</strong>
        <span className={`${styles.meta} fees-transaction__meta`}>
          {formatReceiptCode(row.receipt_no)} • {row.payment_mode} • <Figure>{formatDateTime(row.payment_date)}</Figure>
        </span>
      </div>
      <Figure className={`${styles.amount} fees-transaction__amount`}>+{formatRupees(row.amount)}</Figure>
      <RowActions>
        <IconButton icon="fas fa-print" label="Print Receipt" tone="plain" onClick={() => onReprint(row)} />
        <IconButton icon="fas fa-pen-to-square" label="Edit Fee" tone="plain" onClick={() => onEdit(row)} />
        <IconButton icon="fas fa-trash-can" label="Delete Fee" tone="red" onClick={() => onDelete(row)} />
      </RowActions>
    </li>
  );
});

// A payment's item is at least this tall (two lines of text and the padding); only the items near
// the screen are drawn, the others stood in for by two spacers.
const leastItemHeight = 62;
const overscanItems = 6;

function Spacer({ height }: { height: number }) {
  if (height <= 0) return null;
  return <li className={styles.spacer} data-spacer="true" aria-hidden="true" style={{ height }} />;
}

// Drawn again only when the rows shown or their actions change, never for a keystroke in the
// collect form beside it.
const TransactionList = memo(function TransactionList({ rows, ...actions }: { rows: readonly FeeTransactionRow[] } & RowActionProps) {
  const listRef = useRef<HTMLUListElement>(null);
  const keys = useMemo(() => rows.map((row) => row.receipt_no), [rows]);
  const { start, end, before, after } = useVisibleRows(listRef, keys, leastItemHeight, overscanItems);
  return (
    <ul className={styles.list} ref={listRef} data-row-count={rows.length}>
      <Spacer height={before} />
      {rows.slice(start, end).map((row) => (
        <TransactionItem key={row.receipt_no} row={row} {...actions} />
      ))}
      <Spacer height={after} />
    </ul>
  );
});

// The newest payments, already filtered by the desk; each can be reprinted, edited or deleted.
export function TransactionPanel({ rows, search, modeFilter, onSearch, onModeFilter, ...actions }: TransactionPanelProps) {
  return (
    <div className="fees-transactions">
      <Panel title="Recent Transactions" lead="Latest 500 fees collected.">
        <ListToolbar>
          <FilterSelect id="fee-mode-filter" name="modeFilter" label="Payment mode" value={modeFilter} options={modeFilterOptions} onChange={(mode) => onModeFilter(mode as ModeFilter)} />
          <SearchInput id="fee-search" placeholder="Search Name or Receipt..." value={search} onChange={onSearch} />
        </ListToolbar>
        <div className={styles.scroller}>
          {rows.length === 0 ? (
            <p className={`${styles.empty} fees-empty`}>No transactions match your search.</p>
          ) : (
            <TransactionList rows={rows} {...actions} />
          )}
        </div>
      </Panel>
    </div>
  );
}
