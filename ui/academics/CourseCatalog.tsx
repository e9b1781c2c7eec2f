import { useCallback, useEffect, useState, type CSSProperties } from "react";
import { askConfirmation, showMessage } from "../host";
import { openDatabase } from "../shared/database";
import { useLatestGate } from "../shared/latestRequest";
import { StatusBanner, useStatusBanner } from "../shared/StatusBanner";
import { CourseCatalogForm, emptyCourseDraft, type CourseDraft } from "./CourseCatalogForm";
import { CourseCatalogTable } from "./CourseCatalogTable";
import {
  DELETE_COURSE,
  INSERT_COURSE,
  SELECT_COURSES,
  ensureCourseTableShape,
  parseFeeText,
  type CourseRow,
} from "./courses";

const courseSavedClearMs = 3000;

const pageStyle: CSSProperties = { display: "grid", gridTemplateColumns: "minmax(280px, 2fr) 3fr", gap: 20, alignItems: "start" };
const panelStyle: CSSProperties = {
  background: "#fff",
  borderRadius: 10,
  padding: 20,
  boxShadow: "0 1px 3px rgba(15, 23, 42, 0.12)",
};
const leadStyle: CSSProperties = { margin: "4px 0 16px", color: "#64748b", fontSize: 13 };

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function CourseCatalog() {
  const [courses, setCourses] = useState<CourseRow[]>([]);
  const [draft, setDraft] = useState<CourseDraft>(emptyCourseDraft);
  const [busy, setBusy] = useState(false);
  const status = useStatusBanner();
  const { show: showStatus, clear: clearStatus } = status;
  const gate = useLatestGate();

  // Every reload checks the table's shape first; an answer overtaken by a newer reload is
  // dropped so the list never goes back to an older state.
  const reload = useCallback(async () => {
    const isCurrent = gate.next();
    try {
      const db = await openDatabase();
      await ensureCourseTableShape(db);
      const rows = await db.select<CourseRow>(SELECT_COURSES);
      if (isCurrent()) setCourses(rows);
    } catch (error) {
      if (!isCurrent()) return;
      console.error("Database initialization failed:", error);
      showStatus("error", `❌ Database Init Error: ${errorText(error)}`);
    }
  }, [gate, showStatus]);

  useEffect(() => {
    void reload();
  }, [reload]);

  const addCourse = async () => {
    const title = draft.title.trim();
    if (title === "" || draft.fees === "") return;
    setBusy(true);
    clearStatus();
    try {
      const db = await openDatabase();
      await db.execute(INSERT_COURSE, [title, draft.category, draft.duration, parseFeeText(draft.fees)]);
      showStatus("success", "✅ Course blueprint successfully secured!", courseSavedClearMs);
      setDraft(emptyCourseDraft);
      void reload();
    } catch (error) {
      console.error("Insert Error:", error);
      const message = errorText(error);
      showStatus(
        "error",
        message.includes("UNIQUE")
          ? "⛔ A course with this title already exists in the system."
          : `❌ Failed to secure: ${message}`,
      );
    } finally {
      setBusy(false);
    }
  };

  const deleteCourse = async (course: CourseRow) => {
    if (!(await askConfirmation("Are you sure you want to permanently delete this course blueprint?"))) return;
    try {
      const db = await openDatabase();
      await db.execute(DELETE_COURSE, [course.id]);
    } catch (error) {
      console.error("Delete Error:", error);
      showMessage("Failed to delete the course record.");
      return;
    }
    await reload();
  };

  return (
    <div style={pageStyle} className="course-catalog">
      <section style={panelStyle}>
        <h2 style={{ margin: 0, fontSize: 18 }}>
          <i className="fas fa-layer-group" /> Setup Course Blueprint
        </h2>
        <p style={leadStyle}>Define academic structures and baseline fee structures.</p>
        <StatusBanner banner={status.banner} />
        <CourseCatalogForm draft={draft} busy={busy} onChange={setDraft} onSubmit={addCourse} />
      </section>
      <section style={panelStyle}>
        <h2 style={{ margin: 0, fontSize: 18 }}>Active Curriculum Roster</h2>
        <p style={leadStyle}>These blueprints populate the admission intake dropdowns automatically.</p>
        <CourseCatalogTable courses={courses} onDelete={deleteCourse} />
      </section>
    </div>
  );
}
