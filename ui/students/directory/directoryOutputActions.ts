import { saveFileDialog, showMessage, showMessageUntilClosed, writeFileBytes } from "../../host";
import { askingOnce } from "../../shared/singleFlight";
import { rowBalance, type DirectoryRow } from "./directoryRows";
import { buildGroupReminder, buildReminderLink, directoryCsvBytes, rowsWithDues } from "./directoryOutputs";
import { computeNextDueDate } from "./nextDueDate";

// The directory's three outputs as the buttons start them; only the group reminder waits for its
// message box, so that one click tells once.

// Opens the WhatsApp link in a new window, which the host hands to the system's browser. The
// caller marks the row; nothing is stored.
export function sendFeeReminder(row: DirectoryRow): void {
  const link = buildReminderLink(row, rowBalance(row), computeNextDueDate(row.admission_date, row.payment_count));
  window.open(link, "_blank", "noopener");
}

// Every row with dues, whatever the filters, as one text on the clipboard. Copied and told
// once per intent: a second click while the message is open does nothing.
export async function copyGroupReminder(rows: readonly DirectoryRow[]): Promise<void> {
  await askingOnce(async () => {
    const dues = rowsWithDues(rows);
    if (dues.length === 0) {
      await showMessageUntilClosed("🎉 Awesome! No students have pending dues right now.");
      return;
    }
    try {
      await navigator.clipboard.writeText(buildGroupReminder(dues));
    } catch (error) {
      console.error("Failed to copy:", error);
      await showMessageUntilClosed("❌ Failed to copy to clipboard.");
      return;
    }
    await showMessageUntilClosed("✅ Message copied to clipboard!\n\nYou can now open your WhatsApp class group, right-click, and Paste.");
  });
}

// Every row, whatever the filters, to a CSV file the user picks.
export async function exportDirectoryCsv(rows: readonly DirectoryRow[]): Promise<void> {
  if (rows.length === 0) {
    showMessage("No data to export");
    return;
  }
  try {
    const path = await saveFileDialog({
      defaultPath: "Student_Directory.csv",
      filters: [{ name: "Excel (CSV)", extensions: ["csv"] }],
    });
    if (path === null) return;
    await writeFileBytes(path, directoryCsvBytes(rows));
  } catch (error) {
    console.error("Directory export failed:", error);
    showMessage("❌ Failed to export Excel.");
    return;
  }
  showMessage("✅ Exported to Excel successfully!");
}
