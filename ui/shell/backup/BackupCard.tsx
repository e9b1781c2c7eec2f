import { Button, Panel } from "../../shared/kit";
import styles from "./BackupCard.module.css";

export type BackupOperation = "export" | "restore";

type BackupCardProps = {
  // The operation under way, whose button shows it is busy.
  running: BackupOperation | null;
  disabled: boolean;
  onExport(): void;
  onRestore(): void;
};

export function BackupCard({ running, disabled, onExport, onRestore }: BackupCardProps) {
  return (
    <Panel className={`${styles.card} backup-panel`}>
      <h2 className={styles.heading}>
        <i className={`fas fa-shield-alt ${styles.shield}`} />
        System Backup & Restore
      </h2>
      <p className={styles.text}>
        Secure your local SQLite database. Exporting creates a safe copy of all your students, courses, and financial records.
        Restoring will permanently replace your current data with the selected backup file.
      </p>
      <div className={styles.buttons}>
        <Button tone="success" icon="fas fa-download" busy={running === "export"} disabled={disabled} onClick={onExport} data-backup-action="export">
          {" Export Database (.db)"}
        </Button>
        <Button tone="danger" icon="fas fa-upload" busy={running === "restore"} disabled={disabled} onClick={onRestore} data-backup-action="restore">
          {" Restore from Backup"}
        </Button>
      </div>
    </Panel>
  );
}
