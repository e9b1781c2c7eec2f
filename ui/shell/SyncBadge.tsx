// The administrator's view of the student sync: whether a pass is running right now. In a
// narrow header the label gives way to the page title and only the icon stays, the full text
// kept as its tooltip.
export function SyncBadge({ running }: { running: boolean }) {
  const label = running ? "Sheets Backup: Syncing..." : "Sheets Backup: Active";
  return (
    <span className={running ? "sync-badge syncing" : "sync-badge idle"} title={label}>
      <i className={running ? "fas fa-sync fa-spin" : "fas fa-check-circle"} aria-hidden="true" />
      <span className="sync-badge-label">{label}</span>
    </span>
  );
}
