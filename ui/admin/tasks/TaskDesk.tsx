import { useCallback, useEffect, useMemo, useState } from "react";
import { showMessage } from "../../host";
import type { SessionUser } from "../../shared/accounts";
import { confirmThenRun } from "../../shared/confirmThenRun";
import { withDatabase } from "../../shared/database";
import { firstFieldRefusal } from "../../shared/fieldChecks";
import { FilterSelect, ListToolbar, Panel, RegisterLayout } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import type { TaskRow } from "../../shared/tables/erpTasks";
import { useBusyAction } from "../../shared/useBusyAction";
import { useEntryDraft } from "../../shared/useEntryDraft";
import { useRemovalFocus } from "../../shared/workFocus";
import { useViewData } from "../../shared/useViewData";
import { addTask, changeTaskStatus, loadTaskDesk, removeTask } from "./taskData";
import type { TaskDeskData } from "./taskData";
import { assigneesAfterLoad, emptyTaskDraft, taskFieldRules, taskFrom, tasksWithStatus, taskStatusFilters } from "./taskRules";
import type { TaskDraft } from "./taskRules";
import { TaskForm } from "./TaskForm";
import { TaskTable } from "./TaskTable";

const taskSavedClearMs = 3000;
const nothingLoaded: TaskDeskData = { tasks: [], staffNames: [] };

function reportLoadFailure(error: unknown) {
  console.error("Task manager table connection sequence failure:", error);
}

// The view "Task Desk": the internal task board. Every task records the signed-in account's
// staff name as its author.
export function TaskDesk({ currentUser }: { currentUser: SessionUser }) {
  const removal = useRemovalFocus();
  const entry = useEntryDraft<TaskDraft>(() => emptyTaskDraft);
  const { draft, setDraft } = entry;
  const [filter, setFilter] = useState("All");
  const status = useStatusBanner();
  const { show: showStatus, clear: clearStatus } = status;
  const saving = useBusyAction();
  const desk = useViewData(loadTaskDesk, nothingLoaded, reportLoadFailure);
  const loaded = desk.data;

  // Every load that worked may choose the form's assignee (without a staff register, at every
  // load); a failed load leaves it alone.
  useEffect(() => {
    setDraft((current) => ({ ...current, assigned_to: assigneesAfterLoad(loaded.staffNames, current.assigned_to).assignedTo }));
  }, [loaded, setDraft]);

  const saveTask = () =>
    saving.run(async () => {
      const task = taskFrom(draft, currentUser.staff_name);
      if (!task) return;
      const refusal = firstFieldRefusal(taskFieldRules, draft);
      if (refusal !== "") {
        showStatus("error", `❌ ${refusal}`);
        return;
      }
      clearStatus();
      try {
        await withDatabase((db) => addTask(db, task));
        showStatus("success", "✅ Operational assignment logged onto task boards!", taskSavedClearMs);
        // Only the title and the notes start afresh: the next task often goes to the same person.
        entry.saved(draft, { ...draft, title: "", notes: "" });
        void desk.reload();
      } catch (error) {
        console.error("Task insert failure:", error);
        showStatus("error", "❌ Failed to secure task item template.");
      }
    });

  // The list's props stay the same from one keystroke in the form to the next, so the list is
  // not drawn again while the clerk types.
  const reloadList = desk.reload;
  const changeStatus = useCallback(
    async (task: TaskRow, next: string) => {
      try {
        await withDatabase((db) => changeTaskStatus(db, task.id, next));
      } catch (error) {
        console.error("Task status failure:", error);
        showMessage("Task mutation request rejected.");
        return;
      }
      await reloadList();
    },
    [reloadList],
  );

  const deleteTask = useCallback(
    async (task: TaskRow) => {
      const place = removal.starting();
      const removed = await confirmThenRun({
        question: "Permanently archive and delete this task voucher entry?",
        action: () => withDatabase((db) => removeTask(db, task.id)),
        failureMessage: "Action rejected.",
      });
      if (removed) {
        removal.removed(place);
        void reloadList();
      }
    },
    [reloadList, removal],
  );

  const assignees = assigneesAfterLoad(loaded.staffNames, draft.assigned_to).assignees;
  const listedTasks = useMemo(() => tasksWithStatus(loaded.tasks, filter), [loaded.tasks, filter]);
  return (
    <div className="task-desk">
      <RegisterLayout
        form={
          <Panel title="File Task Assignment" icon="fas fa-tasks" lead="Log internal administrative goals and map core deadlines.">
            <StatusBanner banner={status.banner} />
            <TaskForm formRef={entry.formRef} draft={draft} assignees={assignees} busy={saving.busy} onChange={setDraft} onSubmit={saveTask} />
          </Panel>
        }
        list={
          <Panel title="Active Task Board Pipelines" lead="Trace internal goal metrics and shift assignment state sliders.">
            <ListToolbar>
              <FilterSelect name="status-filter" label="Status filter" value={filter} options={taskStatusFilters} onChange={setFilter} />
            </ListToolbar>
            <TaskTable tasks={listedTasks} onChangeStatus={changeStatus} onRemove={deleteTask} />
          </Panel>
        }
      />
    </div>
  );
}
