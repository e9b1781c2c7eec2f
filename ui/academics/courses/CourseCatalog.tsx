import { useCallback } from "react";
import type { DatabaseHandle } from "../../host";
import { confirmThenRun } from "../../shared/confirmThenRun";
import { withDatabase } from "../../shared/database";
import { firstFieldRefusal } from "../../shared/fieldChecks";
import { Panel, RegisterLayout } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useEntryDraft } from "../../shared/useEntryDraft";
import { useRemovalFocus } from "../../shared/workFocus";
import { useViewData } from "../../shared/useViewData";
import { errorText } from "../../shared/values";
import { CourseCatalogForm, courseFieldRules, emptyCourseDraft, type CourseDraft } from "./CourseCatalogForm";
import { CourseCatalogTable } from "./CourseCatalogTable";
import { ensureCourseTableShape, type CourseRow } from "../../shared/tables/courses";
import { addCourse, removeCourse, selectCourses } from "./courses";

const courseSavedClearMs = 3000;

// Every load checks the table's shape first, so a broken table is repaired before it is read.
async function loadCatalog(db: DatabaseHandle): Promise<CourseRow[]> {
  await ensureCourseTableShape(db);
  return selectCourses(db);
}

// The view "Course Management": the catalogue of courses that admissions offer.
export function CourseCatalog() {
  const removal = useRemovalFocus();
  const entry = useEntryDraft<CourseDraft>(() => emptyCourseDraft);
  const { draft, setDraft } = entry;
  const status = useStatusBanner();
  const { show: showStatus, clear: clearStatus } = status;
  const saving = useBusyAction();

  const reportLoadFailure = useCallback(
    (error: unknown) => {
      console.error("Database initialization failed:", error);
      showStatus("error", `❌ Database Init Error: ${errorText(error)}`);
    },
    [showStatus],
  );
  const catalog = useViewData(loadCatalog, [], reportLoadFailure);

  const saveCourse = () =>
    saving.run(async () => {
      const title = draft.title.trim();
      if (title === "" || draft.fees === "") return;
      const refusal = firstFieldRefusal(courseFieldRules, draft);
      if (refusal !== "") {
        showStatus("error", `❌ ${refusal}`);
        return;
      }
      clearStatus();
      try {
        await withDatabase((db) => addCourse(db, { ...draft, title }));
        showStatus("success", "✅ Course blueprint successfully secured!", courseSavedClearMs);
        entry.saved(draft);
        void catalog.reload();
      } catch (error) {
        console.error("Insert Error:", error);
        const message = errorText(error);
        showStatus(
          "error",
          message.includes("UNIQUE") ? "⛔ A course with this title already exists in the system." : `❌ Failed to secure: ${message}`,
        );
      }
    });

  // The list's props stay the same from one keystroke in the form to the next, so the list is
  // not drawn again while the clerk types.
  const reloadList = catalog.reload;
  const deleteCourse = useCallback(
    async (course: CourseRow) => {
      const place = removal.starting();
      const deleted = await confirmThenRun({
        question: "Are you sure you want to permanently delete this course blueprint?",
        action: () => withDatabase((db) => removeCourse(db, course.id)),
        failureMessage: "Failed to delete the course record.",
      });
      if (deleted) {
        removal.removed(place);
        await reloadList();
      }
    },
    [reloadList, removal],
  );

  return (
    <div className="course-catalog">
      <RegisterLayout
        form={
          <Panel title="Setup Course Blueprint" icon="fas fa-layer-group" lead="Define academic structures and baseline fee structures.">
            <StatusBanner banner={status.banner} />
            <CourseCatalogForm formRef={entry.formRef} draft={draft} busy={saving.busy} onChange={setDraft} onSubmit={saveCourse} />
          </Panel>
        }
        list={
          <Panel title="Active Curriculum Roster" lead="These blueprints populate the admission intake dropdowns automatically.">
            <CourseCatalogTable courses={catalog.data} onDelete={deleteCourse} />
          </Panel>
        }
      />
    </div>
  );
}
