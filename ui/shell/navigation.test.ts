import { describe, expect, test } from "vitest";
import { accountRoles } from "../shared/accounts";
import { allNavEntries, entryAllows, initialSectionFlags, landingViewFor, navSections, roleMayOpen } from "./navigation";
import type { ViewKey } from "./navigation";

const menuOf = (role: string) => allNavEntries.filter((entry) => entryAllows(entry, role)).map((entry) => entry.viewKey);

test("the menu of each role", () => {
  expect(Object.fromEntries(["Admin", "Receptionist", "Teacher", "Accountant", "Guest", "admin"].map((role) => [role, menuOf(role)]))).toEqual({
    Admin: allNavEntries.map((entry) => entry.viewKey),
    Receptionist: ["Student Admission", "Student Directory", "Batch Scheduling", "Attendance", "Placements", "Inquiries", "Inventory", "Lab Monitor", "Task Desk"],
    Teacher: ["Student Directory", "Batch Scheduling", "Syllabus Tracker", "Attendance", "Placements", "Exam & Marks", "Lab Monitor", "Task Desk"],
    Accountant: ["Fees Management", "Fee Defaulters", "Financial Reports", "Expenses", "Task Desk"],
    Guest: [],
    // Roles are compared as exact text.
    admin: [],
  });
  expect(allNavEntries).toHaveLength(20);
});

test("the sections and their first flags", () => {
  expect(navSections.map((section) => [section.title, section.toggleKey])).toEqual([
    ["Academic Core", "Academics"],
    ["Financial Control", "Finance"],
    ["Administration & HR", "Administration"],
  ]);
  expect(initialSectionFlags()).toEqual({ Academics: true, Finance: false, Administration: false });
});

test.each([
  ["Admin", "Backup Settings", true],
  ["Teacher", "Backup Settings", false],
  ["Receptionist", "Dashboard", false],
  ["Accountant", "Student Directory", false],
  ["Accountant", "Task Desk", true],
  ["Guest", "Task Desk", false],
] as const)("%s may open %s: %s", (role, viewKey, allowed) => {
  expect(roleMayOpen(role, viewKey)).toBe(allowed);
});

describe("landing view", () => {
  const everything = () => true;
  const only = (...keys: ViewKey[]) => (viewKey: ViewKey) => keys.includes(viewKey);

  test.each([
    ["Admin", everything, "Dashboard"],
    ["Teacher", everything, "Student Directory"],
    ["Receptionist", everything, "Student Directory"],
    ["Accountant", everything, "Fees Management"],
    // Before the fee desk exists the accountant lands on the first entry that does.
    ["Accountant", only("Dashboard", "Task Desk", "Student Directory"), "Task Desk"],
    ["Teacher", only("Dashboard", "Syllabus Tracker"), "Syllabus Tracker"],
    // Nothing offered: the usual key, under which nothing mounts.
    ["Teacher", only("Dashboard"), "Student Directory"],
    ["Guest", everything, "Student Directory"],
  ] as const)("%s lands on the expected view", (role, isAvailable, landing) => {
    expect(landingViewFor(role, isAvailable)).toBe(landing);
  });

  test("every known role lands on a view it may open when all views exist", () => {
    for (const role of accountRoles) expect(roleMayOpen(role, landingViewFor(role, everything))).toBe(true);
  });
});
