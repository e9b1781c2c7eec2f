import { useState } from "react";
import { askConfirmation, openFileDialog, readFileBytes, saveFileDialog, showMessage, writeFileBytes } from "../../host";
import { useBusyAction } from "../../shared/useBusyAction";
import type { ViewProps } from "../shellTypes";
import { withSyncPaused } from "../studentSyncGate";
import { studentSyncGate } from "../studentSyncSeam";
import { BackupCard, type BackupOperation } from "./BackupCard";
import { BackupRefused, checkBackup, readCompleteDatabase, replaceDatabase } from "./backupFiles";
import { beforeRestoreName, databaseFileFilters, defaultBackupName, restoreFailedMessage } from "./backupRules";

const restoreQuestion =
  "⚠️ DANGER ZONE: This will OVERWRITE all your current application data. Are you absolutely sure you want to proceed?";

async function exportBackup(): Promise<void> {
  try {
    const target = await saveFileDialog({
      title: "Save Database Backup",
      defaultPath: defaultBackupName(),
      filters: databaseFileFilters,
    });
    if (!target) return;
    // No sync pass may write between the checkpoint and the copy.
    const bytes = await withSyncPaused(studentSyncGate, readCompleteDatabase);
    await writeFileBytes(target, bytes);
    showMessage("✅ Backup saved successfully!");
  } catch (error) {
    console.error("Backup Error:", error);
    showMessage("❌ Failed to backup database.");
  }
}

// Answers whether the database was replaced; the page must then be restarted.
async function restoreBackup(): Promise<boolean> {
  if (!(await askConfirmation(restoreQuestion))) return false;
  try {
    const source = await openFileDialog({
      title: "Select Backup File",
      filters: databaseFileFilters,
      multiple: false,
      directory: false,
    });
    if (!source) return false;
    const bytes = await readFileBytes(source);
    // Checked whole before anything is replaced: a refused file leaves everything as it was.
    await checkBackup(bytes);
    await withSyncPaused(studentSyncGate, () => replaceDatabase(bytes, beforeRestoreName()));
    showMessage("✅ Restore complete! Please completely close and restart the application for changes to take effect.");
    return true;
  } catch (error) {
    console.error("Restore Error:", error);
    showMessage(restoreFailedMessage(error instanceof BackupRefused ? error.reason : null));
    return false;
  }
}

// The view "Backup Settings": the administrator's copy of the whole database to a file, and
// its replacement by such a file. One operation at a time: both buttons wait while one runs.
export function BackupPanel({ requireRestart }: ViewProps) {
  const operation = useBusyAction();
  const [running, setRunning] = useState<BackupOperation | null>(null);

  const run = (which: BackupOperation, work: () => Promise<void>) =>
    operation.run(async () => {
      setRunning(which);
      try {
        await work();
      } finally {
        setRunning(null);
      }
    });

  const startExport = () => run("export", exportBackup);
  const startRestore = () =>
    run("restore", async () => {
      if (await restoreBackup()) requireRestart();
    });

  return <BackupCard running={operation.busy ? running : null} disabled={operation.busy} onExport={startExport} onRestore={startRestore} />;
}
