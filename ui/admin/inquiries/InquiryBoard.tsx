import { useCallback, useMemo, useState } from "react";
import { showMessage } from "../../host";
import { confirmThenRun } from "../../shared/confirmThenRun";
import { withDatabase } from "../../shared/database";
import { firstFieldRefusal } from "../../shared/fieldChecks";
import { FilterSelect, ListToolbar, Panel, RegisterLayout, SearchInput, StatCard, StatGrid } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useEntryDraft } from "../../shared/useEntryDraft";
import { useRemovalFocus } from "../../shared/workFocus";
import { useViewData } from "../../shared/useViewData";
import { textOf } from "../../shared/values";
import { addInquiry, changeInquiryStatus, loadInquiryRows, removeInquiry } from "./inquiryData";
import type { InquiryRow } from "./inquiryData";
import { emptyInquiryDraft, inquiryFieldRules, inquiryFrom, inquiryMatches, inquiryStatusFilters, inquiryTotals } from "./inquiryRules";
import type { InquiryDraft } from "./inquiryRules";
import { InquiryForm } from "./InquiryForm";
import { InquiryTable } from "./InquiryTable";

const inquirySavedClearMs = 3000;

function reportLoadFailure(error: unknown) {
  console.error("Inquiries table engine failure:", error);
}

// The view "Inquiries": prospective students, their next call and the share that joined.
export function InquiryBoard() {
  const removal = useRemovalFocus();
  const entry = useEntryDraft<InquiryDraft>(emptyInquiryDraft);
  const { draft, setDraft } = entry;
  const [search, setSearch] = useState("");
  const [statusFilter, setStatusFilter] = useState("All");
  const status = useStatusBanner();
  const { show: showStatus, clear: clearStatus } = status;
  const saving = useBusyAction();
  const ledger = useViewData(loadInquiryRows, [], reportLoadFailure);

  const saveInquiry = () =>
    saving.run(async () => {
      const refusal = firstFieldRefusal(inquiryFieldRules, draft);
      if (refusal !== "") {
        showStatus("error", `❌ ${refusal}`);
        return;
      }
      clearStatus();
      try {
        const inquiry = inquiryFrom(draft);
        await withDatabase((db) => addInquiry(db, inquiry));
        showStatus("success", "✅ Prospective lead successfully registered!", inquirySavedClearMs);
        entry.saved(draft);
        void ledger.reload();
      } catch (error) {
        console.error("Inquiry insert failure:", error);
        showStatus("error", "❌ Failed to secure lead entry.");
      }
    });

  // The list's props stay the same from one keystroke in the form to the next, so the list is
  // not drawn again while the clerk types.
  const reloadList = ledger.reload;
  const changeStatus = useCallback(
    async (inquiry: InquiryRow, next: string) => {
      try {
        await withDatabase((db) => changeInquiryStatus(db, inquiry.id, next));
      } catch (error) {
        console.error("Inquiry status failure:", error);
        showMessage("Status mutation request rejected.");
        return;
      }
      await reloadList();
    },
    [reloadList],
  );

  const deleteInquiry = useCallback(
    async (inquiry: InquiryRow) => {
      const place = removal.starting();
      const removed = await confirmThenRun({
        question: "Permanently remove inquiry history for " + textOf(inquiry.candidate_name) + "?",
        action: () => withDatabase((db) => removeInquiry(db, inquiry.id)),
        failureMessage: "Action rejected.",
      });
      if (removed) {
        removal.removed(place);
        void reloadList();
      }
    },
    [reloadList, removal],
  );

  const totals = inquiryTotals(ledger.data);
  const listed = useMemo(() => ledger.data.filter((inquiry) => inquiryMatches(inquiry, search, statusFilter)), [ledger.data, search, statusFilter]);

  return (
    <div className="inquiry-board">
      <RegisterLayout
        cards={
          <StatGrid>
            <StatCard label="Total Leads Handled" value={`${totals.totalLeads} Records`} />
            <StatCard label="Active Pipelines / Follow-ups" value={`${totals.openFollowUps} Prospects`} tone="amber" />
            <StatCard label="Enrollment Conversion Rate" value={`${totals.conversionRate}% Joined`} tone="green" />
          </StatGrid>
        }
        form={
          <Panel title="Log New Inquiry" icon="fas fa-clipboard-list" lead="Record prospective student walk-ins or advisory queries.">
            <StatusBanner banner={status.banner} />
            <InquiryForm formRef={entry.formRef} draft={draft} busy={saving.busy} onChange={setDraft} onSubmit={saveInquiry} />
          </Panel>
        }
        list={
          <Panel title="Prospective Contacts Ledger" lead="Trace follow-up schedules and shift pipeline progress bars.">
            <ListToolbar>
              <FilterSelect name="status-filter" label="Status filter" value={statusFilter} options={inquiryStatusFilters} onChange={setStatusFilter} />
              <SearchInput value={search} onChange={setSearch} placeholder="Search candidates..." />
            </ListToolbar>
            <InquiryTable inquiries={listed} onChangeStatus={changeStatus} onRemove={deleteInquiry} />
          </Panel>
        }
      />
    </div>
  );
}
