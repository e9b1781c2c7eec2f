import { ConfirmDialog, ConfirmWarning } from "../../shared/ConfirmDialog";
import { formatRupees } from "../../shared/format";
import { RegisterLayout } from "../../shared/kit";
import { ReceiptView } from "../receipt/ReceiptView";
import { CollectFeePanel } from "./CollectFeePanel";
import { EditFeeDialog } from "./EditFeeDialog";
import { TransactionPanel } from "./TransactionPanel";
import type { FeeDeskModel, PendingDelete } from "./useFeeDesk";

// The desk as drawn: the collect form beside the newest payments, the edit and delete dialogs
// and the receipt overlay.
export function FeeDeskView({ desk }: { desk: FeeDeskModel }) {
  return (
    <div className="fees-desk" data-loading={desk.loading}>
      <RegisterLayout
        form={
          <CollectFeePanel
            formRef={desk.collectFormRef}
            students={desk.students}
            form={desk.form}
            balance={desk.balance}
            banner={desk.banner}
            busy={desk.collecting}
            onChange={desk.changeForm}
            onSubmit={desk.collectFee}
          />
        }
        list={
          <TransactionPanel
            rows={desk.transactions}
            search={desk.search}
            modeFilter={desk.modeFilter}
            onSearch={desk.setSearch}
            onModeFilter={desk.setModeFilter}
            onReprint={desk.reprintReceipt}
            onEdit={desk.startEdit}
            onDelete={desk.askDelete}
          />
        }
      />
      {desk.editDraft && (
        <EditFeeDialog draft={desk.editDraft} busy={desk.savingEdit} onChange={desk.changeEdit} onSave={desk.saveEdit} onCancel={desk.cancelEdit} />
      )}
      <ConfirmDialog
        open={desk.pendingDelete !== null}
        title="Delete Fee Record?"
        message={desk.pendingDelete && <DeleteFeeMessage pending={desk.pendingDelete} />}
        onCancel={desk.cancelDelete}
        onConfirm={desk.confirmDelete}
        busy={desk.deleting}
      />
      <ReceiptView data={desk.receipt} onClose={desk.closeReceipt} />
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
