import { useCallback, useState } from "react";
import { showMessage, type DatabaseHandle } from "../../host";
import { withDatabase } from "../../shared/database";
import { FilterSelect, Panel, StatCard, StatGrid } from "../../shared/kit";
import { useBusyAction } from "../../shared/useBusyAction";
import { useKeyedViewData } from "../../shared/useViewData";
import { loadLabSeats, saveSeatRow, type LabSeatRow, type LabSeats } from "./labData";
import { firstLab, labCounters, labNames, seatToSave } from "./labRules";
import { LabSeatEditor } from "./LabSeatEditor";
import { LabSeatGrid } from "./LabSeatGrid";
import styles from "./LabMonitor.module.css";

const noSeats: LabSeats = { seats: [], students: [] };

function reportLoadFailure(error: unknown) {
  console.error("Lab management data mapping runtime error:", error);
}

// The view "Lab Monitor": one lab's workstations as tiles, each opened in an editor that sets
// its condition and the student seated at it.
export function LabMonitor() {
  const [lab, setLab] = useState<string>(firstLab);
  const [editing, setEditing] = useState<LabSeatRow | null>(null);
  const saving = useBusyAction();
  // Keyed by the lab: until the chosen lab's seats have arrived no tile is shown, so none of the
  // lab shown before can be opened, and its late answer is dropped.
  const load = useCallback((db: DatabaseHandle) => loadLabSeats(db, lab), [lab]);
  const labData = useKeyedViewData(lab, load, noSeats, reportLoadFailure);
  const counters = labCounters(labData.data.seats);
  // An editor belongs to the lab it was opened in: choosing another lab closes it.
  const chooseLab = (next: string) => {
    setEditing(null);
    setLab(next);
  };

  const saveSeat = (seat: LabSeatRow, condition: string, studentChoice: string) =>
    saving.run(async () => {
      const change = seatToSave(seat, condition, studentChoice, labData.data.students);
      try {
        await withDatabase((db) => saveSeatRow(db, seat.id, change.status, change.student));
      } catch (error) {
        console.error("Workstation save failed:", error);
        showMessage("Failed to preserve hardware workstation node modifications.");
        return;
      }
      setEditing(null);
      await labData.reload();
    });

  return (
    <div className={`lab-monitor ${styles.monitor}`} data-loading={labData.loading}>
      <Panel
        title="🖥️ Real-time Workstation Maps"
        lead="Monitor system terminal utilization parameters."
        actions={<FilterSelect name="lab" label="Lab" value={lab} options={labNames} onChange={chooseLab} />}
      />
      <StatGrid>
        <StatCard label="Total Monitored Nodes" value={`${counters.totalCount} Systems`} tone="blue" />
        <StatCard label="Terminals Free" value={`${counters.available} Available`} tone="green" />
        <StatCard label="Down For Maintenance" value={`${counters.maintenance} Offline`} tone="red" />
      </StatGrid>
      <Panel>
        <LabSeatGrid seats={labData.data.seats} onOpen={setEditing} />
      </Panel>
      {editing && (
        <LabSeatEditor
          key={editing.id}
          seat={editing}
          students={labData.data.students}
          busy={saving.busy}
          onSave={(condition, student) => saveSeat(editing, condition, student)}
          onDismiss={() => setEditing(null)}
        />
      )}
    </div>
  );
}
