import { useCallback, useMemo, useState } from "react";
import { showMessage } from "../../host";
import { confirmThenRun } from "../../shared/confirmThenRun";
import { withDatabase } from "../../shared/database";
import { firstFieldRefusal } from "../../shared/fieldChecks";
import { formatRupees, todayIsoDate } from "../../shared/format";
import { FilterSelect, ListToolbar, Panel, RegisterLayout, SearchInput, StatCard, StatGrid } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useEntryDraft } from "../../shared/useEntryDraft";
import { useRemovalFocus } from "../../shared/workFocus";
import { useViewData } from "../../shared/useViewData";
import { loadPlacementBoard, removePlacement, savePlacement, type PlacementBoard, type PlacementDraft } from "./placementData";
import { PlacementForm } from "./PlacementForm";
import { allPipelines, placementFieldRules, placementFigures, placementStatuses, recordShown, type PlacementRecord } from "./placementRules";
import { PlacementTable } from "./PlacementTable";

const savedClearMs = 3000;

const emptyBoard: PlacementBoard = { students: [], records: [] };

// Made afresh at each reset: the date is today's when the form starts again.
function emptyDraft(): PlacementDraft {
  return { student_id: "", company_name: "", designation: "", package_ctc: "", placement_date: todayIsoDate(), status: placementStatuses[0] };
}

const filterOptions = [{ value: allPipelines, label: "All Pipelines" }, ...placementStatuses];

function reportLoadFailure(error: unknown) {
  console.error("Placement tracker core engine load failure:", error);
}

// The view "Placements": one placement record per student, three figures over all of them.
export function PlacementTracker() {
  const removal = useRemovalFocus();
  const entry = useEntryDraft<PlacementDraft>(emptyDraft);
  const { draft, setDraft } = entry;
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState(allPipelines);
  const status = useStatusBanner();
  const { show: showStatus, clear: clearStatus } = status;
  const saving = useBusyAction();
  const board = useViewData(loadPlacementBoard, emptyBoard, reportLoadFailure);

  // The figures never follow the filter or the search.
  const figures = placementFigures(board.data.records);
  const shown = useMemo(() => board.data.records.filter((record) => recordShown(record, search, filter)), [board.data.records, search, filter]);

  const publish = () =>
    saving.run(async () => {
      if (draft.student_id === "") {
        showMessage("Please select a candidate file.");
        return;
      }
      const refusal = firstFieldRefusal(placementFieldRules, draft);
      if (refusal !== "") {
        showStatus("error", `❌ ${refusal}`);
        return;
      }
      clearStatus();
      try {
        await withDatabase((db) => savePlacement(db, draft));
        showStatus("success", "✅ Placement record tracking card updated successfully!", savedClearMs);
        entry.saved(draft);
        void board.reload();
      } catch (error) {
        console.error("Placement save failure:", error);
        showStatus("error", "❌ Failed to secure career timeline entry.");
      }
    });

  // The list's props stay the same from one keystroke in the form to the next, so the list is
  // not drawn again while the clerk types.
  const reloadList = board.reload;
  const deleteRecord = useCallback(
    async (record: PlacementRecord) => {
      const place = removal.starting();
      const deleted = await confirmThenRun({
        question: "Permanently drop this student placement entry from institutional dashboard logs?",
        action: () => withDatabase((db) => removePlacement(db, record.id)),
        failureMessage: "Database execution error.",
      });
      if (deleted) {
        removal.removed(place);
        await reloadList();
      }
    },
    [reloadList, removal],
  );

  return (
    <div className="placement-tracker">
      <RegisterLayout
        cards={
          <StatGrid>
            <StatCard label="Total Hired Alumni" tone="green" value={`${figures.totalPlaced} Candidates`} />
            <StatCard label="Highest Package Secured" tone="purple" value={`${formatRupees(figures.highestPackage)} LPA`} />
            <StatCard label="Pending Selection Panels" tone="blue" value={`${figures.activeDrives} Scheduled`} />
          </StatGrid>
        }
        form={
          <Panel title=" Log Selection Event" icon="fas fa-graduation-cap" lead="Log company hiring milestones or alumni profiles.">
            <StatusBanner banner={status.banner} />
            <PlacementForm formRef={entry.formRef} draft={draft} students={board.data.students} busy={saving.busy} onChange={setDraft} onSubmit={publish} />
          </Panel>
        }
        list={
          <Panel title="Institutional Placement Inventory" lead="Trace and manage student employment metrics.">
            <ListToolbar>
              <FilterSelect label="Status filter" value={filter} options={filterOptions} onChange={setFilter} />
              <SearchInput value={search} placeholder="Search hiring event..." onChange={setSearch} />
            </ListToolbar>
            <PlacementTable records={shown} onDelete={deleteRecord} />
          </Panel>
        }
      />
    </div>
  );
}
