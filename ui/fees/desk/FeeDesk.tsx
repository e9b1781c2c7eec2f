import { useCallback, useMemo, useState } from "react";
import type { FormEvent } from "react";
import { showMessage, type DatabaseHandle } from "../../host";
import { ConfirmDialog, ConfirmWarning } from "../../shared/ConfirmDialog";
import { withDatabase } from "../../shared/database";
import { formatRupees } from "../../shared/format";
import { RegisterLayout } from "../../shared/kit";
import { useStatusBanner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useKeyedViewData, useViewData } from "../../shared/useViewData";
import type { ReceiptData } from "../receipt/receiptData";
import { ReceiptView } from "../receipt/ReceiptView";
import { amountToCollect, balanceOwed } from "./collectBalance";
import { CollectFeePanel } from "./CollectFeePanel";
import type { CollectForm } from "./CollectFeePanel";
import { EditFeeDialog } from "./EditFeeDialog";
import type { FeeEditDraft } from "./EditFeeDialog";
import { changePayment, loadFeeDesk, recordPayment, removePayment, selectPaidTotalOf } from "./feeDeskData";
import type { FeeDeskLists, FeeTransactionRow } from "./feeDeskData";
import { defaultPaymentMode } from "./paymentModes";
import type { ModeFilter, PaymentMode } from "./paymentModes";
import { TransactionPanel } from "./TransactionPanel";
import { filterTransactions } from "./transactionFilter";

type PendingDelete = { receiptNo: number; amount: number; studentName: string };

const emptyForm: CollectForm = { studentId: "", amount: "", paymentMode: defaultPaymentMode };
const noLists: FeeDeskLists = { students: [], transactions: [] };

function reportLoadFailure(error: unknown) {
  console.error("Failed to load the fee desk:", error);
}

function reportBalanceFailure(error: unknown) {
  console.error("Failed to look up the student's balance:", error);
}

// The view "Fees Management": collects one payment at a time with its receipt, and lists the
// newest payments for search, reprint, edit and delete.
export function FeeDesk() {
  const [form, setForm] = useState<CollectForm>(emptyForm);
  const [search, setSearch] = useState("");
  const [modeFilter, setModeFilter] = useState<ModeFilter>("All");
  const [editDraft, setEditDraft] = useState<FeeEditDraft | null>(null);
  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);
  const [receipt, setReceipt] = useState<ReceiptData | null>(null);
  const collecting = useBusyAction();
  const savingEdit = useBusyAction();
  const deleting = useBusyAction();
  const banner = useStatusBanner();
  const desk = useViewData(loadFeeDesk, noLists, reportLoadFailure);
  const { students, transactions } = desk.data;

  // The chosen student's balance, keyed by the choice and looked up again whenever the lists
  // change: an answer for a student who is no longer the chosen one is dropped, and none is
  // shown before the chosen student's own has arrived.
  const chosenStudent = students.find((candidate) => candidate.id === Number(form.studentId));
  const loadBalance = useCallback(
    async (db: DatabaseHandle) => (chosenStudent === undefined ? null : balanceOwed(chosenStudent.total_fee, await selectPaidTotalOf(db, chosenStudent.id))),
    [chosenStudent],
  );
  const owed = useKeyedViewData<number | null>(form.studentId, loadBalance, null, reportBalanceFailure);
  const balance = owed.ready ? owed.data : null;
  // Each balance that arrives fills in the amount to collect; another choice empties it until
  // its own balance is known, so no amount owed by one student stands ready for another.
  const [owedSeen, setOwedSeen] = useState({ key: owed.key, ready: owed.ready, data: owed.data });
  if (owedSeen.key !== owed.key || owedSeen.ready !== owed.ready || owedSeen.data !== owed.data) {
    setOwedSeen({ key: owed.key, ready: owed.ready, data: owed.data });
    if (owedSeen.key !== owed.key || owed.ready) {
      const amount = owed.ready && owed.data !== null ? amountToCollect(owed.data) : "";
      if (form.amount !== amount) setForm({ ...form, amount });
    }
  }

  const collectFee = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const student = students.find((candidate) => candidate.id === Number(form.studentId));
    const amount = Number(form.amount);
    if (form.studentId === "" || !student || !(amount > 0)) return;
    const paymentMode = form.paymentMode as PaymentMode;
    void collecting.run(async () => {
      banner.show("info", "Processing payment...");
      try {
        const timestamp = new Date().toISOString();
        const { receiptNo, paidBefore } = await withDatabase(async (db) => {
          // Read afresh rather than taken from the form's look-up, which may not have answered yet.
          const paid = await selectPaidTotalOf(db, student.id);
          const number = await recordPayment(db, { studentId: student.id, amount, mode: paymentMode, timestamp });
          return { receiptNo: number, paidBefore: paid };
        });
        setReceipt({
          receiptNo,
          studentId: student.id,
          studentName: student.full_name,
          course: student.course,
          amount,
          balance: balanceOwed(student.total_fee, paidBefore + amount),
          paymentMode,
          date: timestamp,
        });
        banner.show("success", "Fee receipt generated successfully!");
        setForm(emptyForm);
        void desk.reload();
      } catch (error) {
        console.error("Failed to process the fee:", error);
        banner.show("error", "Failed to process fee.");
      }
    });
  };

  const reprintReceipt = async (row: FeeTransactionRow) => {
    try {
      const paid = await withDatabase((db) => selectPaidTotalOf(db, row.student_id));
      setReceipt({
        receiptNo: row.receipt_no,
        studentId: row.student_id,
        studentName: row.full_name,
        course: row.course,
        amount: Number(row.amount),
        // What the student owes now, with every payment so far, later ones included.
        balance: balanceOwed(row.total_fee, paid),
        paymentMode: row.payment_mode,
        date: row.payment_date,
      });
    } catch (error) {
      console.error("Failed to reprint the receipt:", error);
    }
  };

  const saveFeeEdit = (draft: FeeEditDraft) =>
    savingEdit.run(async () => {
      try {
        await withDatabase((db) => changePayment(db, draft.row.receipt_no, Number(draft.amount), draft.paymentMode));
      } catch (error) {
        console.error("Failed to update the fee:", error);
        showMessage("❌ Failed to update fee.");
        return;
      }
      showMessage("✅ Fee updated successfully.");
      setEditDraft(null);
      void desk.reload();
    });

  const deleteFee = (pending: PendingDelete) =>
    deleting.run(async () => {
      try {
        await withDatabase((db) => removePayment(db, pending.receiptNo));
      } catch (error) {
        console.error("Failed to delete the fee:", error);
        showMessage("❌ Failed to delete fee.");
        return;
      }
      setPendingDelete(null);
      void desk.reload();
    });

  const shownTransactions = useMemo(() => filterTransactions(transactions, search, modeFilter), [transactions, search, modeFilter]);
  const closeDeleteDialog = useCallback(() => setPendingDelete(null), []);

  return (
    <div className="fees-desk" data-loading={desk.loading || owed.loading}>
      <RegisterLayout
        form={
          <CollectFeePanel
            students={students}
            form={form}
            balance={balance}
            banner={banner.banner}
            busy={collecting.busy}
            onChange={(change) => setForm((current) => ({ ...current, ...change }))}
            onSubmit={collectFee}
          />
        }
        list={
          <TransactionPanel
            rows={shownTransactions}
            search={search}
            modeFilter={modeFilter}
            onSearch={setSearch}
            onModeFilter={setModeFilter}
            onReprint={reprintReceipt}
            onEdit={(row) => setEditDraft({ row, amount: String(row.amount), paymentMode: row.payment_mode })}
            onDelete={(row) => setPendingDelete({ receiptNo: row.receipt_no, amount: Number(row.amount), studentName: row.full_name })}
          />
        }
      />
      {editDraft && (
        <EditFeeDialog
          draft={editDraft}
          busy={savingEdit.busy}
          onChange={(change) => setEditDraft((current) => (current ? { ...current, ...change } : current))}
          onSave={() => void saveFeeEdit(editDraft)}
          onCancel={() => setEditDraft(null)}
        />
      )}
      <ConfirmDialog
        open={pendingDelete !== null}
        title="Delete Fee Record?"
        message={pendingDelete && <DeleteFeeMessage pending={pendingDelete} />}
        onCancel={closeDeleteDialog}
        onConfirm={() => pendingDelete && void deleteFee(pendingDelete)}
        busy={deleting.busy}
      />
      <ReceiptView data={receipt} onClose={() => setReceipt(null)} />
    </div>
  );
}

function DeleteFeeMessage({ pending }: { pending: PendingDelete }) {
  return (
    <>
      Are you sure you want to delete the payment of <strong>{formatRupees(pending.amount)}</strong> from <strong>{pending.studentName}</strong>?
      <br />
      <br />
      <ConfirmWarning>This will permanently remove the receipt and alter the student's pending dues.</ConfirmWarning>
    </>
  );
}
