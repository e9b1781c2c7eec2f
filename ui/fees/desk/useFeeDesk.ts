import { useCallback, useMemo, useRef, useState } from "react";
import type { FormEvent, RefObject } from "react";
import { showMessage, type DatabaseHandle } from "../../host";
import { withDatabase } from "../../shared/database";
import { useStatusBanner } from "../../shared/StatusBanner";
import type { Banner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useAfterSave } from "../../shared/useEntryDraft";
import { useRemovalFocus, type RowPlace } from "../../shared/workFocus";
import { useKeyedViewData, useViewData } from "../../shared/useViewData";
import type { ReceiptData } from "../receipt/receiptData";
import { amountBasis, amountOnForm, balanceOwed, typedAmountAfterAnswer } from "./collectBalance";
import type { TypedAmount } from "./collectBalance";
import type { CollectForm } from "./CollectFeePanel";
import type { FeeEditDraft } from "./EditFeeDialog";
import { changePayment, loadFeeDesk, recordPayment, removePayment, selectPaidTotalOf } from "./feeDeskData";
import type { FeeDeskLists, FeeStudent, FeeTransactionRow } from "./feeDeskData";
import { defaultPaymentMode } from "./paymentModes";
import type { ModeFilter, PaymentMode } from "./paymentModes";
import { filterTransactions } from "./transactionFilter";

// The collect form as the user sees it, for what a payment empties once it is stored.
type CollectDraft = { studentId: string; paymentMode: string; amount: string };
const emptyCollectDraft: CollectDraft = { studentId: "", paymentMode: defaultPaymentMode, amount: "" };

export type PendingDelete = { receiptNo: number; amount: number; studentName: string };


// Everything the desk draws, and what each of its controls does.
export type FeeDeskModel = {
  loading: boolean;
  students: readonly FeeStudent[];
  transactions: readonly FeeTransactionRow[];
  form: CollectForm;
  collectFormRef: RefObject<HTMLFormElement | null>;
  balance: number | null;
  banner: Banner;
  collecting: boolean;
  search: string;
  modeFilter: ModeFilter;
  editDraft: FeeEditDraft | null;
  savingEdit: boolean;
  pendingDelete: PendingDelete | null;
  deleting: boolean;
  receipt: ReceiptData | null;
  changeForm(change: Partial<CollectForm>): void;
  collectFee(event: FormEvent<HTMLFormElement>): void;
  setSearch(search: string): void;
  setModeFilter(mode: ModeFilter): void;
  reprintReceipt(row: FeeTransactionRow): void;
  startEdit(row: FeeTransactionRow): void;
  changeEdit(change: Partial<Pick<FeeEditDraft, "amount" | "paymentMode">>): void;
  saveEdit(): void;
  cancelEdit(): void;
  askDelete(row: FeeTransactionRow): void;
  confirmDelete(): void;
  cancelDelete(): void;
  closeReceipt(): void;
};

const noLists: FeeDeskLists = { students: [], transactions: [] };

function reportLoadFailure(error: unknown) {
  console.error("Failed to load the fee desk:", error);
}

function reportBalanceFailure(error: unknown) {
  console.error("Failed to look up the student's balance:", error);
}

// The fee desk's loads and writes: the lists, the chosen student's balance, a payment
// collected, edited, deleted or reprinted.
export function useFeeDesk(): FeeDeskModel {
  const [studentId, setStudentId] = useState("");
  const [paymentMode, setPaymentMode] = useState<string>(defaultPaymentMode);
  const [typedAmount, setTypedAmount] = useState<TypedAmount | null>(null);
  const [search, setSearch] = useState("");
  const [modeFilter, setModeFilter] = useState<ModeFilter>("All");
  const [editDraft, setEditDraft] = useState<FeeEditDraft | null>(null);
  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);
  const [receipt, setReceipt] = useState<ReceiptData | null>(null);
  const collecting = useBusyAction();
  const removal = useRemovalFocus();
  // The payment row whose delete is being asked, for the focus once it is gone.
  const deletePlace = useRef<RowPlace | null>(null);
  const savingEdit = useBusyAction();
  const deleting = useBusyAction();
  const banner = useStatusBanner();
  const desk = useViewData(loadFeeDesk, noLists, reportLoadFailure);
  const { students, transactions } = desk.data;

  // The chosen student's balance, keyed by the choice and looked up again whenever the lists
  // change: an answer for a student who is no longer the chosen one is dropped, and none is
  // shown before the chosen student's own has arrived.
  const chosenStudent = students.find((candidate) => candidate.id === Number(studentId));
  const loadBalance = useCallback(
    async (db: DatabaseHandle, show: (balance: number | null) => boolean) => {
      const owing = chosenStudent === undefined ? null : balanceOwed(chosenStudent.total_fee, await selectPaidTotalOf(db, chosenStudent.id));
      // An answer that differs from the one the amount was typed against fills the field afresh.
      if (show(owing)) setTypedAmount((typed) => typedAmountAfterAnswer(typed, studentId, owing));
      return owing;
    },
    [chosenStudent, studentId],
  );
  const owed = useKeyedViewData<number | null>(studentId, loadBalance, null, reportBalanceFailure);
  const balance = owed.ready ? owed.data : null;
  // Each balance that arrives fills in the amount to collect; another choice empties it until
  // its own balance is known, so no amount owed by one student stands ready for another.
  const basis = amountBasis(owed);
  const amount = amountOnForm(typedAmount, owed);
  const form: CollectForm = { studentId, amount, paymentMode };
  // A payment stored empties only what still holds the values it was made with; an amount
  // emptied goes back to the one the chosen student owes, if any.
  const collectDraft: CollectDraft = { studentId, paymentMode, amount };
  const collectEntry = useAfterSave(collectDraft, (next) => {
    const after = next(collectDraft);
    if (after.studentId !== studentId) setStudentId(after.studentId);
    if (after.paymentMode !== paymentMode) setPaymentMode(after.paymentMode);
    if (after.amount !== amount) setTypedAmount(null);
  });

  const changeForm = (change: Partial<CollectForm>) => {
    if (change.studentId !== undefined && change.studentId !== studentId) {
      setStudentId(change.studentId);
      setTypedAmount(null);
    }
    if (change.paymentMode !== undefined) setPaymentMode(change.paymentMode);
    if (change.amount !== undefined) setTypedAmount({ basis, amount: change.amount });
  };

  const collectFee = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const student = students.find((candidate) => candidate.id === Number(studentId));
    const paid = Number(amount);
    if (studentId === "" || !student || !(paid > 0)) return;
    const mode = paymentMode as PaymentMode;
    const submitted = collectDraft;
    void collecting.run(async () => {
      banner.show("info", "Processing payment...");
      try {
        const timestamp = new Date().toISOString();
        const { receiptNo, paidBefore } = await withDatabase(async (db) => {
          // Read afresh rather than taken from the form's look-up, which may not have answered yet.
          const paidSoFar = await selectPaidTotalOf(db, student.id);
          const number = await recordPayment(db, { studentId: student.id, amount: paid, mode, timestamp });
          return { receiptNo: number, paidBefore: paidSoFar };
        });
        setReceipt({
          receiptNo,
          studentId: student.id,
          studentName: student.full_name,
          course: student.course,
          amount: paid,
          balance: balanceOwed(student.total_fee, paidBefore + paid),
          paymentMode: mode,
          date: timestamp,
        });
        banner.show("success", "Fee receipt generated successfully!");
        // Before the receipt is drawn, so that closing it gives the focus back to the form.
        collectEntry.saved(submitted, emptyCollectDraft);
        void desk.reload();
      } catch (error) {
        console.error("Failed to process the fee:", error);
        banner.show("error", "Failed to process fee.");
      }
    });
  };

  // The list's row actions stay the same functions from one keystroke to the next, so the list
  // is not drawn again while the clerk types in the form beside it.
  const reprintReceipt = useCallback((row: FeeTransactionRow) => {
    void (async () => {
      try {
        const paid = await withDatabase((db) => selectPaidTotalOf(db, row.student_id));
        setReceipt({
          receiptNo: row.receipt_no,
          studentId: row.student_id,
          studentName: row.full_name,
          course: row.course,
          amount: row.amount,
          // What the student owes now, with every payment so far, later ones included.
          balance: balanceOwed(row.total_fee, paid),
          paymentMode: row.payment_mode,
          date: row.payment_date,
        });
      } catch (error) {
        console.error("Failed to reprint the receipt:", error);
      }
    })();
  }, []);
  const startEdit = useCallback(
    (row: FeeTransactionRow) => setEditDraft({ row, amount: String(row.amount), paymentMode: row.payment_mode }),
    [],
  );
  const askDelete = useCallback(
    (row: FeeTransactionRow) => {
      deletePlace.current = removal.starting();
      setPendingDelete({ receiptNo: row.receipt_no, amount: row.amount, studentName: row.full_name });
    },
    [removal],
  );

  const saveEdit = () => {
    const draft = editDraft;
    if (draft === null) return;
    void savingEdit.run(async () => {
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
  };

  const confirmDelete = () => {
    const pending = pendingDelete;
    if (pending === null) return;
    void deleting.run(async () => {
      try {
        await withDatabase((db) => removePayment(db, pending.receiptNo));
      } catch (error) {
        console.error("Failed to delete the fee:", error);
        showMessage("❌ Failed to delete fee.");
        return;
      }
      setPendingDelete(null);
      removal.removed(deletePlace.current);
      void desk.reload();
    });
  };

  const shownTransactions = useMemo(() => filterTransactions(transactions, search, modeFilter), [transactions, search, modeFilter]);
  const cancelDelete = useCallback(() => setPendingDelete(null), []);

  return {
    loading: desk.loading || owed.loading,
    students,
    transactions: shownTransactions,
    form,
    collectFormRef: collectEntry.formRef,
    balance,
    banner: banner.banner,
    collecting: collecting.busy,
    search,
    modeFilter,
    editDraft,
    savingEdit: savingEdit.busy,
    pendingDelete,
    deleting: deleting.busy,
    receipt,
    changeForm,
    collectFee,
    setSearch,
    setModeFilter,
    reprintReceipt,
    startEdit,
    changeEdit: (change) => setEditDraft((current) => (current ? { ...current, ...change } : current)),
    saveEdit,
    cancelEdit: () => setEditDraft(null),
    askDelete,
    confirmDelete,
    cancelDelete,
    closeReceipt: () => setReceipt(null),
  };
}
