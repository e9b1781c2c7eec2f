import { useCallback, useRef } from "react";
import type { DatabaseHandle } from "../../host";
import { confirmThenRun } from "../../shared/confirmThenRun";
import { withDatabase } from "../../shared/database";
import { firstFieldRefusal } from "../../shared/fieldChecks";
import { Panel, RegisterLayout } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import type { BatchRow } from "../../shared/tables/batches";
import { useBusyAction } from "../../shared/useBusyAction";
import { useEntryDraft } from "../../shared/useEntryDraft";
import { useRemovalFocus } from "../../shared/workFocus";
import { useViewData } from "../../shared/useViewData";
import { addBatch, ensureBatchesTable, removeBatch, selectBatchesByStart, selectCourseTitleList, selectTeacherNameList } from "./batchData";
import { emptyBatchDraft, type BatchDraft, batchFieldRules } from "./batchRules";
import { BatchTimetableForm } from "./BatchTimetableForm";
import { BatchTimetableTable } from "./BatchTimetableTable";

const batchSavedClearMs = 3000;

type Timetable = { batches: BatchRow[]; courses: string[]; teachers: string[] };

const emptyTimetable: Timetable = { batches: [], courses: [], teachers: [] };

function reportDatabaseError(error: unknown) {
  console.error("Database error:", error);
}

// The batches first; then the course titles (a failure there still shows the batches, with no
// course to offer); then the teacher names, whose failure is expected while the staff register
// has never been opened and keeps the names already shown.
async function loadTimetable(db: DatabaseHandle, shown: Timetable): Promise<Timetable> {
  await ensureBatchesTable(db);
  const batches = await selectBatchesByStart(db);
  let courses: string[];
  try {
    courses = await selectCourseTitleList(db);
  } catch (error) {
    reportDatabaseError(error);
    return { batches, courses: [], teachers: shown.teachers };
  }
  const teachers = await selectTeacherNameList(db).catch(() => shown.teachers);
  return { batches, courses, teachers };
}

// The view "Batch Scheduling": makes and removes batches, and shows them as the master timetable.
export function BatchTimetable() {
  const removal = useRemovalFocus();
  const entry = useEntryDraft<BatchDraft>(() => emptyBatchDraft);
  const { draft, setDraft } = entry;
  const status = useStatusBanner();
  const { show: showStatus, clear: clearStatus } = status;
  const saving = useBusyAction();

  const shownRef = useRef<Timetable>(emptyTimetable);
  const load = useCallback((db: DatabaseHandle) => loadTimetable(db, shownRef.current), []);
  const timetable = useViewData(load, emptyTimetable, reportDatabaseError);
  shownRef.current = timetable.data;

  const scheduleBatch = () =>
    saving.run(async () => {
      const refusal = firstFieldRefusal(batchFieldRules, draft);
      if (refusal !== "") {
        showStatus("error", `❌ ${refusal}`);
        return;
      }
      clearStatus();
      try {
        await withDatabase((db) => addBatch(db, draft));
        showStatus("success", "Batch scheduled successfully!", batchSavedClearMs);
        entry.saved(draft);
        void timetable.reload();
      } catch (error) {
        console.error("Database error:", error);
        showStatus("error", "Failed to schedule batch.");
      }
    });

  // The list's props stay the same from one keystroke in the form to the next, so the list is
  // not drawn again while the clerk types.
  const reloadList = timetable.reload;
  const deleteBatch = useCallback(
    async (batch: BatchRow) => {
      const place = removal.starting();
      const deleted = await confirmThenRun({
        question: `⚠️ Are you sure you want to delete the schedule for "${batch.batch_name}"?`,
        action: () => withDatabase((db) => removeBatch(db, batch.id)),
        failureMessage: "❌ Failed to delete batch.",
      });
      if (deleted) {
        removal.removed(place);
        await reloadList();
      }
    },
    [reloadList, removal],
  );

  return (
    <div className="batch-timetable">
      <RegisterLayout
        form={
          <Panel title="Create New Batch" lead="Schedule classes, rooms, and assigned faculty.">
            <StatusBanner banner={status.banner} />
            <BatchTimetableForm formRef={entry.formRef} 
              draft={draft}
              courses={timetable.data.courses}
              teachers={timetable.data.teachers}
              busy={saving.busy}
              onChange={setDraft}
              onSubmit={scheduleBatch}
            />
          </Panel>
        }
        list={
          <Panel title="Master Timetable" lead="Overview of all running batches and allocations.">
            <BatchTimetableTable batches={timetable.data.batches} onDelete={deleteBatch} />
          </Panel>
        }
      />
    </div>
  );
}
