import { useCallback, useEffect, useMemo, useState } from "react";
import { showMessage } from "../../host";
import { ConfirmDialog, ConfirmWarning } from "../../shared/ConfirmDialog";
import { withDatabase } from "../../shared/database";
import { Panel } from "../../shared/kit";
import { useBusyAction } from "../../shared/useBusyAction";
import { useViewData } from "../../shared/useViewData";
import { errorText, textOf } from "../../shared/values";
import { CertificateView } from "../documents/CertificateView";
import { IdCardView } from "../documents/IdCardView";
import { changeStudent, loadDirectory, removeStudentWithPayments } from "./directoryData";
import {
  courseFilterEntries,
  filterDirectoryRows,
  initialDirectoryFilters,
  isFullyPaid,
  settleCourseFilter,
  type DirectoryFilters,
  type DirectoryRow,
} from "./directoryRows";
import { DirectoryTable } from "./DirectoryTable";
import { DirectoryToolbar } from "./DirectoryToolbar";
import { copyGroupReminder, exportDirectoryCsv, sendFeeReminder } from "./directoryOutputActions";
import { rowsWithDues } from "./directoryOutputs";
import { studentEditValues, type StudentEditDraft } from "./studentEdit";
import { StudentEditOverlay } from "./StudentEditOverlay";
import { StudentProfileOverlay } from "./StudentProfileOverlay";
import { useStudentPhotos } from "./useStudentPhotos";
import { createVisibilityWatcher } from "./visibilityWatcher";

type DeleteTarget = { id: number; fullName: string };

function reportLoadFailure(error: unknown) {
  console.error("Critical directory failure:", error);
  showMessage(`Database Error: ${errorText(error)}`);
}

// The view "Student Directory": every student with what he has paid, filtered in the page.
export function StudentDirectory() {
  const [filters, setFilters] = useState<DirectoryFilters>(initialDirectoryFilters);
  const [profileRow, setProfileRow] = useState<DirectoryRow | null>(null);
  const [editDraft, setEditDraft] = useState<StudentEditDraft | null>(null);
  const [deleteTarget, setDeleteTarget] = useState<DeleteTarget | null>(null);
  const [certificateRow, setCertificateRow] = useState<DirectoryRow | null>(null);
  const [idCardRow, setIdCardRow] = useState<DirectoryRow | null>(null);
  const saving = useBusyAction();
  const deleting = useBusyAction();
  const exporting = useBusyAction();
  // The rows whose one-to-one reminder was opened since the view was opened.
  const [remindedIds, setRemindedIds] = useState<ReadonlySet<number>>(() => new Set());
  const directory = useViewData(loadDirectory, [], reportLoadFailure);
  const rows = directory.data;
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

  // A course filter whose course no row has any more goes back to all courses.
  useEffect(() => {
    setFilters((current) => {
      const course = settleCourseFilter(current.course, rows);
      return course === current.course ? current : { ...current, course };
    });
  }, [rows]);

  const courses = useMemo(() => courseFilterEntries(rows), [rows]);
  const duesCount = useMemo(() => rowsWithDues(rows).length, [rows]);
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
  const openIdCard = useCallback(
    (row: DirectoryRow) => {
      if (row.has_photo) requestPhoto(row.id);
      setIdCardRow(row);
    },
    [requestPhoto],
  );
  const openCertificate = useCallback((row: DirectoryRow) => {
    if (isFullyPaid(row)) setCertificateRow(row);
    else showMessage("Clear dues to unlock certificate.");
  }, []);
  const remind = useCallback((row: DirectoryRow) => {
    sendFeeReminder(row);
    setRemindedIds((ids) => (ids.has(row.id) ? ids : new Set(ids).add(row.id)));
  }, []);
  const askDelete = useCallback((row: DirectoryRow) => setDeleteTarget({ id: row.id, fullName: textOf(row.full_name) }), []);

  const saveStudentEdit = (draft: StudentEditDraft) =>
    saving.run(async () => {
      try {
        await withDatabase((db) => changeStudent(db, studentEditValues(draft)));
      } catch (error) {
        showMessage(`❌ Failed to update student: ${errorText(error)}`);
        return;
      }
      showMessage("✅ Student profile updated!");
      if (typeof draft.photo === "string") rememberPhoto(draft.id, draft.photo);
      setEditDraft(null);
      void directory.reload();
    });

  const deleteStudent = (target: DeleteTarget) =>
    deleting.run(async () => {
      try {
        await withDatabase((db) => removeStudentWithPayments(db, target.id));
      } catch (error) {
        console.error("Student delete failed:", error);
        showMessage("❌ Failed to delete student.");
        return;
      }
      setDeleteTarget(null);
      void directory.reload();
    });

  return (
    <div className="directory">
      <Panel title="Student Directory" lead="Manage enrollments, view profiles, and generate certificates.">
        <DirectoryToolbar
          filters={filters}
          courses={courses}
          onChange={setFilters}
          duesCount={duesCount}
          onCopyGroupReminder={() => void copyGroupReminder(rows)}
          onExport={() => void exporting.run(() => exportDirectoryCsv(rows))}
          exporting={exporting.busy}
        />
        <DirectoryTable
          rows={shownRows}
          photos={photos}
          watchAvatar={watchAvatar}
          onProfile={openProfile}
          onEdit={openEdit}
          onDelete={askDelete}
          onIdCard={openIdCard}
          onCertificate={openCertificate}
          remindedIds={remindedIds}
          onRemind={remind}
        />
      </Panel>
      {profileRow && <StudentProfileOverlay row={profileRow} photo={photos.get(profileRow.id)} onClose={() => setProfileRow(null)} />}
      {editDraft && (
        <StudentEditOverlay
          draft={editDraft}
          storedPhoto={photos.get(editDraft.id)}
          busy={saving.busy}
          onChange={setEditDraft}
          onSave={() => void saveStudentEdit(editDraft)}
          onCancel={() => setEditDraft(null)}
        />
      )}
      {certificateRow && <CertificateView student={certificateRow} onClose={() => setCertificateRow(null)} />}
      {idCardRow && <IdCardView student={{ ...idCardRow, photo: photos.get(idCardRow.id) }} onClose={() => setIdCardRow(null)} />}
      <ConfirmDialog
        open={deleteTarget !== null}
        title="Delete Student?"
        busy={deleting.busy}
        message={
          <>
            Are you absolutely sure you want to permanently delete <b>{deleteTarget?.fullName}</b>?
            <br />
            <br />
            <ConfirmWarning>This will also erase all of their fee records. This action cannot be undone.</ConfirmWarning>
          </>
        }
        onCancel={() => setDeleteTarget(null)}
        onConfirm={() => deleteTarget && void deleteStudent(deleteTarget)}
      />
    </div>
  );
}
