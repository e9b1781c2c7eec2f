import { useCallback, useMemo, useState } from "react";
import { confirmThenRun } from "../../shared/confirmThenRun";
import { withDatabase } from "../../shared/database";
import { firstFieldRefusal } from "../../shared/fieldChecks";
import { formatRupees } from "../../shared/format";
import { ListToolbar, Panel, RegisterLayout, SearchInput, StatCard, StatGrid } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import type { StaffRow } from "../../shared/tables/staff";
import { useBusyAction } from "../../shared/useBusyAction";
import { useEntryDraft } from "../../shared/useEntryDraft";
import { useRemovalFocus } from "../../shared/workFocus";
import { useViewData } from "../../shared/useViewData";
import { textOf } from "../../shared/values";
import { addStaffMember, loadStaffRows, removeStaffMember } from "./staffData";
import { emptyStaffDraft, staffFieldRules, staffMatchesSearch, staffMemberFrom, staffTotals } from "./staffRules";
import type { StaffDraft } from "./staffRules";
import { StaffForm } from "./StaffForm";
import { StaffTable } from "./StaffTable";

const staffSavedClearMs = 3000;

function reportLoadFailure(error: unknown) {
  console.error("Staff ledger database failure:", error);
}

// The view "Staff Management": the register of employees and the monthly payroll.
export function StaffRegister() {
  const removal = useRemovalFocus();
  const entry = useEntryDraft<StaffDraft>(emptyStaffDraft);
  const { draft, setDraft } = entry;
  const [search, setSearch] = useState("");
  const status = useStatusBanner();
  const { show: showStatus, clear: clearStatus } = status;
  const saving = useBusyAction();
  const register = useViewData(loadStaffRows, [], reportLoadFailure);

  const saveStaffMember = () =>
    saving.run(async () => {
      const refusal = firstFieldRefusal(staffFieldRules, draft);
      if (refusal !== "") {
        showStatus("error", `❌ ${refusal}`);
        return;
      }
      const member = staffMemberFrom(draft);
      if (!member) return;
      clearStatus();
      try {
        await withDatabase((db) => addStaffMember(db, member));
        showStatus("success", "✅ Staff record initialized successfully!", staffSavedClearMs);
        entry.saved(draft);
        void register.reload();
      } catch (error) {
        console.error("Staff insert failure:", error);
        showStatus("error", "❌ Failed to save employee profile parameters.");
      }
    });

  // The list's props stay the same from one keystroke in the form to the next, so the list is
  // not drawn again while the clerk types.
  const reloadList = register.reload;
  const removeRow = useCallback(
    async (row: StaffRow) => {
      const place = removal.starting();
      const removed = await confirmThenRun({
        question: "Are you sure you want to completely remove " + textOf(row.name) + " from the active staff index?",
        action: () => withDatabase((db) => removeStaffMember(db, row.id)),
        failureMessage: "Database mutation request rejected.",
      });
      if (removed) {
        removal.removed(place);
        void reloadList();
      }
    },
    [reloadList, removal],
  );

  const totals = staffTotals(register.data);
  const listed = useMemo(() => register.data.filter((row) => staffMatchesSearch(row, search)), [register.data, search]);

  return (
    <div className="staff-register">
      <RegisterLayout
        cards={
          <StatGrid>
            <StatCard label="Active Employee Strength" value={`${totals.totalStaff} Members`} />
            <StatCard label="Estimated Monthly Payroll Commitment" value={formatRupees(totals.monthlyPayroll)} tone="green" />
          </StatGrid>
        }
        form={
          <Panel title="Onboard New Staff" icon="fas fa-user-tie" lead="Register administrative faculty configurations.">
            <StatusBanner banner={status.banner} />
            <StaffForm formRef={entry.formRef} draft={draft} busy={saving.busy} onChange={setDraft} onSubmit={saveStaffMember} />
          </Panel>
        }
        list={
          <Panel title="Internal Institutional Directory" lead="Trace active faculty nodes and manage running payroll baselines.">
            <ListToolbar>
              <SearchInput value={search} onChange={setSearch} placeholder="Search employees..." />
            </ListToolbar>
            <StaffTable rows={listed} onRemove={removeRow} />
          </Panel>
        }
      />
    </div>
  );
}
