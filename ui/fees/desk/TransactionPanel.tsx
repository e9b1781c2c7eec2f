import { formatDateTime, formatRupees } from "../../shared/format";
import type { FeeTransactionRow } from "./feeDeskData";
import { allModesLabel, paymentModes } from "./paymentModes";
import type { ModeFilter } from "./paymentModes";
import { formatReceiptCode } from "../receipt/receiptCode";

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

function TransactionItem({ row, onReprint, onEdit, onDelete }: { row: FeeTransactionRow } & Pick<TransactionPanelProps, "onReprint" | "onEdit" | "onDelete">) {
  return (
    <li className="fees-transaction" data-receipt-no={row.receipt_no}>
      <div className="fees-transaction__text">
        <strong className="fees-transaction__name">{row.full_name}</strong>
        <span className="fees-transaction__meta">
          {formatReceiptCode(row.receipt_no)} • {row.payment_mode} • {formatDateTime(row.payment_date)}
        </span>
      </div>
      <span className="fees-transaction__amount">+{formatRupees(Number(row.amount))}</span>
      <div className="fees-transaction__actions">
        <button type="button" className="fees-icon-button" title="Print Receipt" onClick={() => onReprint(row)}>
          <i className="fas fa-print" />
        </button>
        <button type="button" className="fees-icon-button" title="Edit Fee" onClick={() => onEdit(row)}>
          <i className="fas fa-pen-to-square" />
        </button>
        <button type="button" className="fees-icon-button fees-icon-button--danger" title="Delete Fee" onClick={() => onDelete(row)}>
          <i className="fas fa-trash-can" />
        </button>
      </div>
    </li>
  );
}

// The newest payments, already filtered by the desk; each can be reprinted, edited or deleted.
export function TransactionPanel({ rows, search, modeFilter, onSearch, onModeFilter, ...actions }: TransactionPanelProps) {
  return (
    <section className="fees-panel fees-transactions">
      <header className="fees-panel__header fees-transactions__header">
        <div>
          <h3>Recent Transactions</h3>
          <p>Latest 500 fees collected.</p>
        </div>
        <div className="fees-transactions__tools">
          <select
            id="fee-mode-filter"
            className="fees-input"
            value={modeFilter}
            onChange={(event) => onModeFilter(event.target.value as ModeFilter)}
          >
            <option value="All">{allModesLabel}</option>
            {paymentModes.map((mode) => (
              <option key={mode.value} value={mode.value}>
                {mode.filterLabel}
              </option>
            ))}
          </select>
          <input
            id="fee-search"
            className="fees-input"
            type="text"
            placeholder="Search Name or Receipt..."
            value={search}
            onChange={(event) => onSearch(event.target.value)}
          />
        </div>
      </header>
      <div className="fees-transactions__scroller">
        {rows.length === 0 ? (
          <p className="fees-empty">No transactions match your search.</p>
        ) : (
          <ul className="fees-transaction-list">
            {rows.map((row) => (
              <TransactionItem key={row.receipt_no} row={row} {...actions} />
            ))}
          </ul>
        )}
      </div>
    </section>
  );
}
