import { describe, expect, test } from "vitest";
import { assigneesAfterLoad, emptyTaskDraft, taskFrom, tasksWithStatus } from "./taskRules";

describe("assigneesAfterLoad", () => {
  test.each([
    { what: "staff names preselect the first name on an empty form", names: ["Anil", "Bela"], current: "", assignees: ["Anil", "Bela"], chosen: "Anil" },
    { what: "a choice made later stands", names: ["Anil", "Bela"], current: "Bela", assignees: ["Anil", "Bela"], chosen: "Bela" },
    { what: "an empty register leaves the assignee empty", names: [], current: "", assignees: [], chosen: "" },
    { what: "no register offers the fallback names", names: null, current: "", assignees: ["Prof. Dalvek", "Admin Office"], chosen: "Prof. Dalvek" },
    { what: "no register chooses the first fallback again", names: null, current: "Admin Office", assignees: ["Prof. Dalvek", "Admin Office"], chosen: "Prof. Dalvek" },
  ])("$what", ({ names, current, assignees, chosen }) => {
    expect(assigneesAfterLoad(names, current)).toEqual({ assignees, assignedTo: chosen });
  });
});

describe("taskFrom", () => {
  test("trims the title and notes, keeps the assignee as offered and takes the signed-in author", () => {
    const draft = { ...emptyTaskDraft, title: "  Upload marksheets ", assigned_to: " Anil ", notes: "\n before Friday \n" };
    expect(taskFrom(draft, "System Director")).toEqual({
      title: "Upload marksheets",
      priority: "Medium",
      assignedTo: " Anil ",
      notes: "before Friday",
      createdBy: "System Director",
    });
  });

  test.each(["", "   ", "\n\t"])("a blank title %j saves nothing", (title) => {
    expect(taskFrom({ ...emptyTaskDraft, title }, "System Director")).toBeNull();
  });
});

describe("tasksWithStatus", () => {
  const tasks = [
    { id: 3, status: "Completed" },
    { id: 2, status: "Pending" },
    { id: 5, status: "In Progress" },
    { id: 1, status: "Pending" },
    { id: 4, status: "pending" },
  ];
  test.each([
    ["All", [3, 2, 5, 1, 4]],
    ["Pending", [2, 1]],
    ["In Progress", [5]],
    ["Completed", [3]],
  ])("filter %s lists %j", (filter, ids) => {
    expect(tasksWithStatus(tasks, filter).map((task) => task.id)).toEqual(ids);
  });
});
