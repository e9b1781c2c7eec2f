import { useCallback, useEffect, useMemo, useState } from "react";
import { showMessage } from "../../host";
import { ConfirmDialog } from "../../shared/ConfirmDialog";
import { openDatabase } from "../../shared/database";
import { useLatestGate } from "../../shared/latestRequest";
import {
  courseFilterEntries,
  filterDirectoryRows,
  initialDirectoryFilters,
  settleCourseFilter,
  type DirectoryFilters,
  type DirectoryRow,
} from "./directoryRows";
import { DELETE_STUDENT_WITH_PAYMENTS, UPDATE_STUDENT } from "./directoryData";
import { DirectoryTable } from "./DirectoryTable";
import { DirectoryToolbar } from "./DirectoryToolbar";
import { loadDirectory } from "./loadDirectory";
import { studentEditValues, type StudentEditDraft } from "./studentEdit";
import { StudentEditOverlay } from "./StudentEditOverlay";
import { StudentProfileOverlay } from "./StudentProfileOverlay";
import { useStudentPhotos } from "./useStudentPhotos";
import { createVisibilityWatcher } from "./visibilityWatcher";
import "../students.css";

type DeleteTarget = { id: number; fullName: string };

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function StudentDirectory() {
  const [rows, setRows] = useState<DirectoryRow[]>([]);
  const [filters, setFilters] = useState<DirectoryFilters>(initialDirectoryFilters);
  const [profileRow, setProfileRow] = useState<DirectoryRow | null>(null);
  const [editDraft, setEditDraft] = useState<StudentEditDraft | null>(null);
  const [deleteTarget, setDeleteTarget] = useState<DeleteTarget | null>(null);
  const loadGate = useLatestGate();
  const { photos, request: requestPhoto, withdraw: withdrawPhoto, remember: rememberPhoto } = useStudentPhotos();
  const watcher = useMemo(() => createVisibilityWatcher(), []);
  useEffect(() => () => watcher.disconnect(), [watcher]);
  const watchAvatar = useCallback(
    (element: Element, id: number) => {
      const unwatch = watcher.watch(element, () => requestPhoto(id));
      return () => {
        unwatch();
        withdrawPhoto(id);
      };
    },
    [watcher, requestPhoto, withdrawPhoto],
  );

  // Only the newest load may replace the rows: an older answer that arrives late is dropped.
  const reloadDirectory = useCallback(async () => {
    const isCurrent = loadGate.next();
    try {
      const db = await openDatabase();
      const loaded = await loadDirectory(db);
      if (!isCurrent()) return;
      setRows(loaded);
      setFilters((current) => {
        const course = settleCourseFilter(current.course, loaded);
        return course === current.course ? current : { ...current, course };
      });
    } catch (error) {
      if (!isCurrent()) return;
      console.error("Critical directory failure:", error);
      showMessage(`Database Error: ${errorText(error)}`);
    }
  }, [loadGate]);

  useEffect(() => {
    void reloadDirectory();
  }, [reloadDirectory]);

  const courses = useMemo(() => courseFilterEntries(rows), [rows]);
  const shownRows = useMemo(() => filterDirectoryRows(rows, filters), [rows, filters]);

  const openProfile = useCallback(
    (row: DirectoryRow) => {
      if (row.has_photo) requestPhoto(row.id);
      setProfileRow(row);
    },
    [requestPhoto],
  );
  const openEdit = useCallback(
    (row: DirectoryRow) => {
      if (row.has_photo) requestPhoto(row.id);
      setEditDraft({ ...row });
    },
    [requestPhoto],
  );
  const askDelete = useCallback(
    (row: DirectoryRow) => setDeleteTarget({ id: row.id, fullName: row.full_name ? String(row.full_name) : "" }),
    [],
  );

  const saveStudentEdit = async () => {
    if (editDraft === null) return;
    try {
      const db = await openDatabase();
      await db.execute(UPDATE_STUDENT, studentEditValues(editDraft));
    } catch (error) {
      showMessage(`❌ Failed to update student: ${errorText(error)}`);
      return;
    }
    showMessage("✅ Student profile updated!");
    if (typeof editDraft.photo === "string") rememberPhoto(editDraft.id, editDraft.photo);
    setEditDraft(null);
    void reloadDirectory();
  };

  const deleteStudent = async () => {
    if (deleteTarget === null) return;
    try {
      const db = await openDatabase();
      await db.execute(DELETE_STUDENT_WITH_PAYMENTS, [deleteTarget.id]);
    } catch (error) {
      console.error("Student delete failed:", error);
      showMessage("❌ Failed to delete student.");
      return;
    }
    setDeleteTarget(null);
    void reloadDirectory();
  };

  return (
    <div className="students-page directory">
      <header className="students-page__header">
        <h2>Student Directory</h2>
        <p>Manage enrollments, view profiles, and generate certificates.</p>
      </header>
      <DirectoryToolbar filters={filters} courses={courses} onChange={setFilters} />
      <DirectoryTable
        rows={shownRows}
        photos={photos}
        watchAvatar={watchAvatar}
        onProfile={openProfile}
        onEdit={openEdit}
        onDelete={askDelete}
      />
      {profileRow && <StudentProfileOverlay row={profileRow} photo={photos.get(profileRow.id)} onClose={() => setProfileRow(null)} />}
      {editDraft && (
        <StudentEditOverlay
          draft={editDraft}
          storedPhoto={photos.get(editDraft.id)}
          onChange={setEditDraft}
          onSave={saveStudentEdit}
          onCancel={() => setEditDraft(null)}
        />
      )}
      <ConfirmDialog
        open={deleteTarget !== null}
        title="Delete Student?"
        message={
          <>
            Are you absolutely sure you want to permanently delete <b>{deleteTarget?.fullName}</b>?
            <br />
            <br />
            <span className="delete-warning">This will also erase all of their fee records. This action cannot be undone.</span>
          </>
        }
        onCancel={() => setDeleteTarget(null)}
        onConfirm={deleteStudent}
      />
    </div>
  );
}
