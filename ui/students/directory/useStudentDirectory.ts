import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { showMessage } from "../../host";
import { withDatabase } from "../../shared/database";
import { firstFieldRefusal } from "../../shared/fieldChecks";
import { useLatestGate } from "../../shared/latestRequest";
import { useBusyAction } from "../../shared/useBusyAction";
import { useViewData } from "../../shared/useViewData";
import { useRemovalFocus, type RowPlace } from "../../shared/workFocus";
import { trackWork } from "../../shared/workMarks";
import { errorText, textOf } from "../../shared/values";
import { changeStudent, loadDirectory, readStudentDetails, removeStudentWithPayments } from "./directoryData";
import {
  courseFilterEntries,
  createDirectoryFilter,
  directorySearchIndex,
  initialDirectoryFilters,
  isFullyPaid,
  settleCourseFilter,
  type DirectoryFilters,
  type DirectoryRow,
} from "./directoryRows";
import { copyGroupReminder, exportDirectoryCsv, sendFeeReminder } from "./directoryOutputActions";
import { rowsWithDues } from "./directoryOutputs";
import { studentEditRules, studentEditValues, type StudentEditDraft } from "./studentEdit";
import { useStudentPhotos } from "./useStudentPhotos";
import { createVisibilityWatcher } from "./visibilityWatcher";

export type DeleteTarget = { id: number; fullName: string };

function reportLoadFailure(error: unknown) {
  console.error("Critical directory failure:", error);
  showMessage(`Database Error: ${errorText(error)}`);
}

// Everything the directory draws, and what each of its controls does.
export type StudentDirectoryModel = {
  filters: DirectoryFilters;
  setFilters(filters: DirectoryFilters): void;
  courses: string[];
  duesCount: number;
  copyGroupReminder(): void;
  exportCsv(): void;
  exporting: boolean;
  shownRows: DirectoryRow[];
  photos: ReadonlyMap<number, string>;
  watchAvatar(element: Element, id: number): () => void;
  openProfile(row: DirectoryRow): void;
  openEdit(row: DirectoryRow): void;
  askDelete(row: DirectoryRow): void;
  openIdCard(row: DirectoryRow): void;
  openCertificate(row: DirectoryRow): void;
  remindedIds: ReadonlySet<number>;
  remind(row: DirectoryRow): void;
  profileRow: DirectoryRow | null;
  closeProfile(): void;
  editDraft: StudentEditDraft | null;
  changeEdit(draft: StudentEditDraft): void;
  saveEdit(): void;
  cancelEdit(): void;
  saving: boolean;
  certificateRow: DirectoryRow | null;
  closeCertificate(): void;
  idCardRow: DirectoryRow | null;
  closeIdCard(): void;
  deleteTarget: DeleteTarget | null;
  confirmDelete(): void;
  cancelDelete(): void;
  deleting: boolean;
};

// The directory's loads and writes: every student with what he has paid, the photos on screen,
// the filters, a student edited or deleted, the reminders, the export and the documents opened.
export function useStudentDirectory(): StudentDirectoryModel {
  const [filters, setFilters] = useState<DirectoryFilters>(initialDirectoryFilters);
  const [profileRow, setProfileRow] = useState<DirectoryRow | null>(null);
  const [editDraft, setEditDraft] = useState<StudentEditDraft | null>(null);
  const [deleteTarget, setDeleteTarget] = useState<DeleteTarget | null>(null);
  const [certificateRow, setCertificateRow] = useState<DirectoryRow | null>(null);
  const [idCardRow, setIdCardRow] = useState<DirectoryRow | null>(null);
  const saving = useBusyAction();
  const deleting = useBusyAction();
  const removal = useRemovalFocus();
  // The row whose delete is being asked, for the focus once it is gone.
  const deletePlace = useRef<RowPlace | null>(null);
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
  // Built once per load, so a keystroke only compares texts already in lower case, and mostly
  // among the rows an earlier keystroke found.
  const searchIndex = useMemo(() => directorySearchIndex(rows), [rows]);
  const filterRows = useMemo(() => createDirectoryFilter(searchIndex), [searchIndex]);
  const shownRows = useMemo(() => filterRows(filters), [filterRows, filters]);

  // The profile shows, and the edit form keeps, every column of the student, most of which the
  // list does not read: each opens once the student's row has been read, and of two clicks
  // before the first has answered only the later one opens.
  const detailsGate = useLatestGate();
  const reload = directory.reload;
  const withDetails = useCallback(
    (row: DirectoryRow, open: (details: DirectoryRow) => void) => {
      if (row.has_photo) requestPhoto(row.id);
      const current = detailsGate.next();
      const read = withDatabase((db) => readStudentDetails(db, row)).then(
        (details) => {
          if (!current()) return;
          if (details !== null) open(details);
          else {
            reportLoadFailure(new Error("the student is no longer in the database"));
            void reload();
          }
        },
        (error: unknown) => {
          if (current()) reportLoadFailure(error);
        },
      );
      void trackWork("loading", read);
    },
    [requestPhoto, detailsGate, reload],
  );
  const openProfile = useCallback((row: DirectoryRow) => withDetails(row, setProfileRow), [withDetails]);
  const openEdit = useCallback((row: DirectoryRow) => withDetails(row, setEditDraft), [withDetails]);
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
  const askDelete = useCallback(
    (row: DirectoryRow) => {
      deletePlace.current = removal.starting();
      setDeleteTarget({ id: row.id, fullName: textOf(row.full_name) });
    },
    [removal],
  );

  const saveEdit = () => {
    const draft = editDraft;
    if (draft === null) return;
    const refusal = firstFieldRefusal(studentEditRules, draft);
    if (refusal !== "") {
      showMessage(`❌ ${refusal}`);
      return;
    }
    void saving.run(async () => {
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
  };

  const confirmDelete = () => {
    const target = deleteTarget;
    if (target === null) return;
    void deleting.run(async () => {
      try {
        await withDatabase((db) => removeStudentWithPayments(db, target.id));
      } catch (error) {
        console.error("Student delete failed:", error);
        showMessage("❌ Failed to delete student.");
        return;
      }
      setDeleteTarget(null);
      removal.removed(deletePlace.current);
      void directory.reload();
    });
  };

  return {
    filters,
    setFilters,
    courses,
    duesCount,
    copyGroupReminder: () => void copyGroupReminder(rows),
    exportCsv: () => void exporting.run(() => exportDirectoryCsv(rows)),
    exporting: exporting.busy,
    shownRows,
    photos,
    watchAvatar,
    openProfile,
    openEdit,
    askDelete,
    openIdCard,
    openCertificate,
    remindedIds,
    remind,
    profileRow,
    closeProfile: () => setProfileRow(null),
    editDraft,
    changeEdit: setEditDraft,
    saveEdit,
    cancelEdit: () => setEditDraft(null),
    saving: saving.busy,
    certificateRow,
    closeCertificate: () => setCertificateRow(null),
    idCardRow,
    closeIdCard: () => setIdCardRow(null),
    deleteTarget,
    confirmDelete,
    cancelDelete: () => setDeleteTarget(null),
    deleting: deleting.busy,
  };
}
