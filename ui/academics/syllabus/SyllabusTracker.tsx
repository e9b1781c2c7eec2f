import { useCallback, useRef, useState } from "react";
import type { DatabaseHandle } from "../../host";
import { Panel, RegisterLayout, SelectField } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import { useKeyedViewData, useViewData } from "../../shared/useViewData";
import { loadBatchChoices, selectTicksOf, selectTopics, type BatchChoice } from "./syllabusData";
import { completionPercent } from "./syllabusRules";
import { CompletionBadge, TopicChecklist } from "./TopicChecklist";
import { useTopicTicks, type Progress } from "./useTopicTicks";
import styles from "./SyllabusTracker.module.css";

const confirmedClearMs = 3000;

const noProgress: Progress = { batchId: null, course: "", topics: [], ticks: {} };
const noBatches: BatchChoice[] = [];

function reportSetupFailure(error: unknown) {
  console.error("Syllabus database infrastructure setup failure:", error);
}

function reportProgressFailure(error: unknown) {
  console.error("Failed to load tracking states arrays:", error);
}

async function loadProgress(db: DatabaseHandle, batch: BatchChoice | undefined): Promise<Progress> {
  if (batch === undefined) return noProgress;
  const course = String(batch.course ?? "");
  const topics = await selectTopics(db, course);
  const ticks = await selectTicksOf(db, batch.id);
  return { batchId: batch.id, course, topics, ticks };
}

// The view "Syllabus Tracker": a batch's course topics as a checklist, each tick saved at once.
export function SyllabusTracker() {
  const status = useStatusBanner();
  const { show: showStatus } = status;
  const batches = useViewData(loadBatchChoices, noBatches, reportSetupFailure);
  const [chosenId, setChosenId] = useState("");
  // The first batch by name until the user picks one.
  const batchId = chosenId !== "" ? chosenId : batches.data[0] ? String(batches.data[0].id) : "";
  const batch = batches.data.find((choice) => String(choice.id) === batchId);

  // A batch chosen again is read once the ticks still being written have been, so that it shows
  // them as stored.
  const writesDone = useRef(async () => {});
  const load = useCallback(
    async (db: DatabaseHandle) => {
      await writesDone.current();
      return loadProgress(db, batch);
    },
    [batch],
  );
  // Keyed by the batch: until the chosen batch's own ticks have arrived no topic is shown, so
  // no click can land on the batch shown before.
  const progress = useKeyedViewData(batchId, load, noProgress, reportProgressFailure);

  const reportWriteFailure = useCallback(
    (error: unknown) => {
      console.error("Failed to persist milestone modification statement:", error);
      showStatus("error", "❌ A topic could not be saved; it shows its stored state again.");
    },
    [showStatus],
  );
  const ticks = useTopicTicks(progress.data, reportWriteFailure);
  writesDone.current = ticks.idle;
  const percent = completionPercent(progress.data.topics, ticks.shown);

  const confirmUpdates = async () => {
    if (await ticks.settle()) showStatus("success", "✅ Syllabus tracker state benchmark preserved!", confirmedClearMs);
    else showStatus("error", "❌ Some syllabus updates could not be saved.");
  };

  const batchOptions = batches.data.map((choice) => ({ value: String(choice.id), label: String(choice.batch_name) }));
  // The course comes with the batch list, so it is the chosen batch's even while its ticks load.
  const shownCourse = batch === undefined ? "" : String(batch.course ?? "");

  return (
    <div className="syllabus-tracker" data-loading={batches.loading || progress.loading}>
      <RegisterLayout
        form={
          <Panel title=" Select Active Cohort" icon="fas fa-route" lead="Monitor curriculum progression parameters per cohort.">
            <SelectField label="Target Batch Group:" name="batch" options={batchOptions} value={batchId} onChange={setChosenId} />
            <div className={styles.linked}>
              <div className={styles.linkedLabel}>Linked Course Program</div>
              <div className={`${styles.linkedCourse} syllabus-course`}>{shownCourse !== "" ? shownCourse : "Unlinked Template"}</div>
            </div>
            <StatusBanner banner={status.banner} />
          </Panel>
        }
        list={
          <Panel title="Curriculum Modules Roadmap Progress" actions={<CompletionBadge percent={percent} />}>
            <TopicChecklist
              topics={progress.data.topics}
              completed={ticks.shown}
              percent={percent}
              onFlip={ticks.flip}
              onConfirm={() => void confirmUpdates()}
            />
          </Panel>
        }
      />
    </div>
  );
}
