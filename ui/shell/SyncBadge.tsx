// The administrator's view of the student sync: whether a pass is running right now.
export function SyncBadge({ running }: { running: boolean }) {
  return running ? (
    <span className="sync-badge syncing">
      <i className="fas fa-sync fa-spin" aria-hidden="true" />
      Sheets Backup: Syncing...
    </span>
  ) : (
    <span className="sync-badge idle">
      <i className="fas fa-check-circle" aria-hidden="true" />
      Sheets Backup: Active
    </span>
  );
}
