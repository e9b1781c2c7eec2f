import { useCallback, useMemo, useState } from "react";
import type { DatabaseHandle } from "../../host";
import { showMessage } from "../../host";
import { confirmThenRun } from "../../shared/confirmThenRun";
import { withDatabase } from "../../shared/database";
import { firstFieldRefusal } from "../../shared/fieldChecks";
import { formatRupees } from "../../shared/format";
import { FilterSelect, ListToolbar, Panel, RegisterLayout, SearchInput, StatCard, StatGrid } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useEntryDraft } from "../../shared/useEntryDraft";
import { useRemovalFocus } from "../../shared/workFocus";
import { useViewData } from "../../shared/useViewData";
import { numberOf, parseDecimal } from "../../shared/values";
import { recordExpense, removeExpense, selectExpenses, type ExpenseRow } from "./expenseData";
import { ExpenseForm } from "./ExpenseForm";
import { ExpenseTable } from "./ExpenseTable";
import {
  allCategories,
  categoryFilterOptions,
  emptyExpenseDraft,
  expenseFieldRules,
  ledgerTotals,
  visibleExpenses,
  voidQuestion,
  type ExpenseDraft,
  type LedgerTotals,
} from "./expenseRules";
import styles from "./ExpenseLedger.module.css";

const voucherLoggedClearMs = 3000;

type Ledger = { rows: ExpenseRow[]; totals: LedgerTotals };

const emptyLedger: Ledger = { rows: [], totals: { totalExpense: 0, currentMonthExpense: 0 } };

// The totals are worked out with the rows they count, so the cards always match the list.
async function loadLedger(db: DatabaseHandle): Promise<Ledger> {
  const rows = await selectExpenses(db);
  return { rows, totals: ledgerTotals(rows, new Date()) };
}

function reportLoadFailure(error: unknown) {
  console.error("Expense infrastructure data pipeline failure:", error);
}

// The view "Expenses": the institute's outgoing payments as vouchers, with this month's and
// the all-time total.
export function ExpenseLedger() {
  const removal = useRemovalFocus();
  const entry = useEntryDraft<ExpenseDraft>(emptyExpenseDraft);
  const { draft, setDraft } = entry;
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState<string>(allCategories);
  const status = useStatusBanner();
  const { show: showStatus } = status;
  const saving = useBusyAction();
  const ledger = useViewData(loadLedger, emptyLedger, reportLoadFailure);
  const { reload } = ledger;

  const logExpense = () =>
    saving.run(async () => {
      const amount = parseDecimal(draft.amount);
      if (!(amount > 0)) {
        showMessage("Voucher debit volume must be greater than zero.");
        return;
      }
      const refusal = firstFieldRefusal(expenseFieldRules, draft);
      if (refusal !== "") {
        showStatus("error", `❌ ${refusal}`);
        return;
      }
      try {
        await withDatabase((db) => recordExpense(db, { amount, category: draft.category, date: draft.date, remarks: draft.remarks.trim() }));
      } catch (error) {
        console.error("Expense voucher insert failed:", error);
        showStatus("error", "❌ Failed to secure cash outflow transaction record.");
        return;
      }
      showStatus("success", "✅ Expense voucher logged and balance sheets updated!", voucherLoggedClearMs);
      entry.saved(draft);
      await reload();
    });

  // The list's props stay the same from one keystroke in the voucher form to the next, so the
  // list is not drawn again while the clerk types.
  const voidExpense = useCallback(
    async (row: ExpenseRow) => {
      const place = removal.starting();
      const voided = await confirmThenRun({
        question: voidQuestion(row.id, numberOf(row.amount)),
        action: () => withDatabase((db) => removeExpense(db, row.id)),
        failureMessage: "Database mutation request rejected.",
        consoleLabel: "Expense void failed:",
      });
      if (voided) {
        removal.removed(place);
        await reload();
      }
    },
    [reload, removal],
  );

  const { rows, totals } = ledger.data;
  const shown = useMemo(() => visibleExpenses(rows, search, category), [rows, search, category]);

  return (
    <div className="expense-ledger">
      <RegisterLayout
        cards={
          <StatGrid>
            <StatCard
              label="Current Month Expenses"
              value={<span className="expense-month-total">{formatRupees(totals.currentMonthExpense)}</span>}
              colours={{ accent: "#ef4444", value: "#b91c1c" }}
            />
            <StatCard
              label="Cumulative Center Outflow"
              value={<span className="expense-all-total">{formatRupees(totals.totalExpense)}</span>}
              colours={{ accent: "#475569", value: "#1e293b" }}
            />
          </StatGrid>
        }
        form={
          <Panel
            title="Log Center Expense"
            icon={`fas fa-file-invoice-dollar ${styles.formIcon}`}
            lead="File debit records for physical operations cost checks."
          >
            <StatusBanner banner={status.banner} />
            <ExpenseForm formRef={entry.formRef} draft={draft} busy={saving.busy} onChange={setDraft} onSubmit={logExpense} />
          </Panel>
        }
        list={
          <Panel title="Center Cost Outflow Ledger" lead="Trace historical institutional spending channels.">
            <ListToolbar>
              <FilterSelect name="category-filter" label="Cost category" value={category} options={categoryFilterOptions} onChange={setCategory} />
              <SearchInput value={search} onChange={setSearch} placeholder="Search descriptions..." />
            </ListToolbar>
            <ExpenseTable rows={shown} onVoid={voidExpense} />
          </Panel>
        }
      />
    </div>
  );
}
