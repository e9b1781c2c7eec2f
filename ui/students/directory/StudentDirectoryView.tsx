import { ConfirmDialog, ConfirmWarning } from "../../shared/ConfirmDialog";
import { Panel } from "../../shared/kit";
import { CertificateView } from "../documents/CertificateView";
import { IdCardView } from "../documents/IdCardView";
import { DirectoryTable } from "./DirectoryTable";
import { DirectoryToolbar } from "./DirectoryToolbar";
import { StudentEditOverlay } from "./StudentEditOverlay";
import { StudentProfileOverlay } from "./StudentProfileOverlay";
import type { StudentDirectoryModel } from "./useStudentDirectory";

// The directory as drawn: the toolbar over the table, and the profile, edit, document and
// delete layers of the student chosen.
export function StudentDirectoryView({ directory }: { directory: StudentDirectoryModel }) {
  const { profileRow, editDraft, certificateRow, idCardRow, deleteTarget, photos } = directory;
  return (
    <div className="directory">
      <Panel title="Student Directory" lead="Manage enrollments, view profiles, and generate certificates.">
        <DirectoryToolbar
          filters={directory.filters}
          courses={directory.courses}
          onChange={directory.setFilters}
          duesCount={directory.duesCount}
          onCopyGroupReminder={directory.copyGroupReminder}
          onExport={directory.exportCsv}
          exporting={directory.exporting}
        />
        <DirectoryTable
          rows={directory.shownRows}
          photos={directory.photos}
          watchAvatar={directory.watchAvatar}
          onProfile={directory.openProfile}
          onEdit={directory.openEdit}
          onDelete={directory.askDelete}
          onIdCard={directory.openIdCard}
          onCertificate={directory.openCertificate}
          remindedIds={directory.remindedIds}
          onRemind={directory.remind}
        />
      </Panel>
      {profileRow && <StudentProfileOverlay row={profileRow} photo={photos.get(profileRow.id)} onClose={directory.closeProfile} />}
      {editDraft && (
        <StudentEditOverlay
          draft={editDraft}
          storedPhoto={photos.get(editDraft.id)}
          busy={directory.saving}
          onChange={directory.changeEdit}
          onSave={directory.saveEdit}
          onCancel={directory.cancelEdit}
        />
      )}
      {certificateRow && <CertificateView student={certificateRow} onClose={directory.closeCertificate} />}
      {idCardRow && <IdCardView student={{ ...idCardRow, photo: photos.get(idCardRow.id) }} onClose={directory.closeIdCard} />}
      <ConfirmDialog
        open={deleteTarget !== null}
        title="Delete Student?"
        busy={directory.deleting}
        veil="rgba(0, 0, 0, 0.7)"
        message={
          <>
            Are you absolutely sure you want to permanently delete <b>{deleteTarget?.fullName}</b>?
            <br />
            <br />
            <ConfirmWarning>This will also erase all of their fee records. This action cannot be undone.</ConfirmWarning>
          </>
        }
        onCancel={directory.cancelDelete}
        onConfirm={directory.confirmDelete}
      />
    </div>
  );
}
