import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { FormEvent } from "react";
import { showMessage } from "../../host";
import { ConfirmDialog } from "../../shared/ConfirmDialog";
import { openDatabase } from "../../shared/database";
import { formatRupees } from "../../shared/format";
import { useLatestGate } from "../../shared/latestRequest";
import { useStatusBanner } from "../../shared/StatusBanner";
import { CollectFeePanel } from "./CollectFeePanel";
import type { CollectForm } from "./CollectFeePanel";
import { EditFeeDialog } from "./EditFeeDialog";
import { TransactionPanel } from "./TransactionPanel";
import type { FeeEditDraft } from "./EditFeeDialog";
import {
  changePayment,
  recordPayment,
  removePayment,
  selectFeeStudents,
  selectFeeTransactions,
  selectPaidTotalOf,
} from "./feeDeskData";
import type { FeeStudent, FeeTransactionRow } from "./feeDeskData";
import { defaultPaymentMode } from "./paymentModes";
import type { ModeFilter, PaymentMode } from "./paymentModes";
import type { ReceiptData } from "../receipt/receiptData";
import { ReceiptView } from "../receipt/ReceiptView";
import { filterTransactions } from "./transactionFilter";
import "../fees.css";

type PendingDelete = { receiptNo: number; amount: number; studentName: string };

const emptyForm: CollectForm = { studentId: "", amount: "", paymentMode: defaultPaymentMode };

// The view "Fees Management": collects one payment at a time with its receipt, and lists the
// newest payments for search, reprint, edit and delete.
export function FeeDesk() {
  const [students, setStudents] = useState<FeeStudent[]>([]);
  const [transactions, setTransactions] = useState<FeeTransactionRow[]>([]);
  const [form, setForm] = useState<CollectForm>(emptyForm);
  const [balance, setBalance] = useState<number | null>(null);
  const [search, setSearch] = useState("");
  const [modeFilter, setModeFilter] = useState<ModeFilter>("All");
  const [editDraft, setEditDraft] = useState<FeeEditDraft | null>(null);
  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);
  const [deleting, setDeleting] = useState(false);
  const [receipt, setReceipt] = useState<ReceiptData | null>(null);
  const [collecting, setCollecting] = useState(false);
  // Set before the first await of a collection: a second click or Enter in the same moment
  // finds it set and records nothing.
  const collectingRef = useRef(false);
  const banner = useStatusBanner();
  const listGate = useLatestGate();
  const balanceGate = useLatestGate();

  const loadFeeDesk = useCallback(async () => {
    const isCurrent = listGate.next();
    try {
      const db = await openDatabase();
      const studentRows = await selectFeeStudents(db);
      if (!isCurrent()) return;
      setStudents(studentRows);
      const transactionRows = await selectFeeTransactions(db);
      if (!isCurrent()) return;
      setTransactions(transactionRows);
    } catch (error) {
      console.error("Failed to load the fee desk:", error);
    }
  }, [listGate]);

  useEffect(() => {
    void loadFeeDesk();
  }, [loadFeeDesk]);

  // The chosen student's balance, looked up again whenever the choice or the lists change.
  // An answer for a student who is no longer the chosen one is dropped.
  useEffect(() => {
    const isCurrent = balanceGate.next();
    if (form.studentId === "") {
      setBalance(null);
      setForm((current) => (current.amount === "" ? current : { ...current, amount: "" }));
      return;
    }
    const student = students.find((candidate) => candidate.id === Number(form.studentId));
    if (!student) return;
    const lookUpBalance = async () => {
      try {
        const db = await openDatabase();
        const paid = await selectPaidTotalOf(db, student.id);
        if (!isCurrent()) return;
        const owed = Number(student.total_fee) - paid;
        setBalance(owed);
        setForm((current) => ({ ...current, amount: owed > 0 ? String(owed) : "0" }));
      } catch (error) {
        console.error("Failed to look up the student's balance:", error);
      }
    };
    void lookUpBalance();
  }, [form.studentId, students, transactions, balanceGate]);

  const collectFee = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (collectingRef.current) return;
    const student = students.find((candidate) => candidate.id === Number(form.studentId));
    const amount = Number(form.amount);
    if (form.studentId === "" || !student || !(amount > 0)) return;
    const paymentMode = form.paymentMode as PaymentMode;

    collectingRef.current = true;
    setCollecting(true);
    banner.show("info", "Processing payment...");
    try {
      const db = await openDatabase();
      const timestamp = new Date().toISOString();
      // Read afresh rather than taken from the form's look-up, which may not have answered yet.
      const paidBefore = await selectPaidTotalOf(db, student.id);
      const receiptNo = await recordPayment(db, { studentId: student.id, amount, mode: paymentMode, timestamp });
      setReceipt({
        receiptNo,
        studentId: student.id,
        studentName: student.full_name,
        course: student.course,
        amount,
        balance: Number(student.total_fee) - paidBefore - amount,
        paymentMode,
        date: timestamp,
      });
      banner.show("success", "Fee receipt generated successfully!");
      balanceGate.invalidate();
      setForm(emptyForm);
      setBalance(null);
      void loadFeeDesk();
    } catch (error) {
      console.error("Failed to process the fee:", error);
      banner.show("error", "Failed to process fee.");
    } finally {
      collectingRef.current = false;
      setCollecting(false);
    }
  };

  const reprintReceipt = async (row: FeeTransactionRow) => {
    try {
      const db = await openDatabase();
      const paid = await selectPaidTotalOf(db, row.student_id);
      setReceipt({
        receiptNo: row.receipt_no,
        studentId: row.student_id,
        studentName: row.full_name,
        course: row.course,
        amount: Number(row.amount),
        // What the student owes now, with every payment so far, later ones included.
        balance: Number(row.total_fee) - paid,
        paymentMode: row.payment_mode,
        date: row.payment_date,
      });
    } catch (error) {
      console.error("Failed to reprint the receipt:", error);
    }
  };

  const saveFeeEdit = async () => {
    if (!editDraft) return;
    try {
      const db = await openDatabase();
      await changePayment(db, editDraft.row.receipt_no, Number(editDraft.amount), editDraft.paymentMode);
      showMessage("✅ Fee updated successfully.");
      setEditDraft(null);
      void loadFeeDesk();
    } catch (error) {
      console.error("Failed to update the fee:", error);
      showMessage("❌ Failed to update fee.");
    }
  };

  const deleteFee = async () => {
    if (!pendingDelete) return;
    setDeleting(true);
    try {
      const db = await openDatabase();
      await removePayment(db, pendingDelete.receiptNo);
      setPendingDelete(null);
      void loadFeeDesk();
    } catch (error) {
      console.error("Failed to delete the fee:", error);
      showMessage("❌ Failed to delete fee.");
    } finally {
      setDeleting(false);
    }
  };

  const shownTransactions = useMemo(
    () => filterTransactions(transactions, search, modeFilter),
    [transactions, search, modeFilter],
  );
  const closeDeleteDialog = useCallback(() => setPendingDelete(null), []);

  return (
    <div className="fees-page fees-desk">
      <div className="fees-desk__panels">
        <CollectFeePanel
          students={students}
          form={form}
          balance={balance}
          banner={banner.banner}
          busy={collecting}
          onChange={(change) => setForm((current) => ({ ...current, ...change }))}
          onSubmit={collectFee}
        />
        <TransactionPanel
          rows={shownTransactions}
          search={search}
          modeFilter={modeFilter}
          onSearch={setSearch}
          onModeFilter={setModeFilter}
          onReprint={reprintReceipt}
          onEdit={(row) => setEditDraft({ row, amount: String(row.amount), paymentMode: row.payment_mode })}
          onDelete={(row) =>
            setPendingDelete({ receiptNo: row.receipt_no, amount: Number(row.amount), studentName: row.full_name })
          }
        />
      </div>
      {editDraft && (
        <EditFeeDialog
          draft={editDraft}
          onChange={(change) => setEditDraft((current) => (current ? { ...current, ...change } : current))}
          onSave={saveFeeEdit}
          onCancel={() => setEditDraft(null)}
        />
      )}
      <ConfirmDialog
        open={pendingDelete !== null}
        title="Delete Fee Record?"
        message={pendingDelete && <DeleteFeeMessage pending={pendingDelete} />}
        onCancel={closeDeleteDialog}
        onConfirm={deleteFee}
        busy={deleting}
      />
      <ReceiptView data={receipt} onClose={() => setReceipt(null)} />
    </div>
  );
}

function DeleteFeeMessage({ pending }: { pending: PendingDelete }) {
  return (
    <>
      Are you sure you want to delete the payment of <strong>{formatRupees(pending.amount)}</strong> from{" "}
      <strong>{pending.studentName}</strong>?
      <br />
      <br />
      <span style={{ color: "#b91c1c", fontWeight: "bold" }}>
        This will permanently remove the receipt and alter the student's pending dues.
      </span>
    </>
  );
}
