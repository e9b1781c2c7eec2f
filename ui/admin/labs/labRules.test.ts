import { describe, expect, test } from "vitest";
import type { LabSeatRow, LabStudent } from "./labData";
import { workstationCodes } from "./labData";
import { editorChoices, keepSeatedStudent, labCounters, seatCaption, seatLook, seatToSave } from "./labRules";

const seat = (status: string, assigned_student: string | null = null, id = 1): LabSeatRow => ({
  id,
  lab_name: "Lab 1",
  system_code: "PC-01",
  status,
  assigned_student,
});
const students: LabStudent[] = [
  { id: 7, full_name: "Asha Rao", course: "PGDCA" },
  { id: 12, full_name: "Imran Khan", course: "B.C.A." },
];

describe("seatToSave", () => {
  test.each([
    ["a free seat given a student", seat("Available"), "Occupied", "12", { status: "Occupied", student: "Imran Khan" }],
    ["an occupied seat saved unchanged", seat("Occupied", "Asha Rao"), "Occupied", keepSeatedStudent, { status: "Occupied", student: "Asha Rao" }],
    ["an occupied seat given another student", seat("Occupied", "Asha Rao"), "Occupied", "12", { status: "Occupied", student: "Imran Khan" }],
    ["an id nobody has keeps the seated student", seat("Occupied", "Asha Rao"), "Occupied", "99", { status: "Occupied", student: "Asha Rao" }],
    ["Occupied without any student", seat("Available"), "Occupied", "", { status: "Available", student: null }],
    ["an unknown id on a free seat", seat("Available"), "Occupied", "99", { status: "Available", student: null }],
    ["Available frees the seat", seat("Occupied", "Asha Rao"), "Available", keepSeatedStudent, { status: "Available", student: null }],
    ["Maintenance frees the seat", seat("Occupied", "Asha Rao"), "Maintenance", "7", { status: "Maintenance", student: null }],
  ])("%s", (_, current, condition, choice, expected) => {
    expect(seatToSave(current, condition, choice, students)).toEqual(expected);
  });

  test("the chosen id is compared as text, whichever type the database answered", () => {
    const textIds: LabStudent[] = [{ id: "7", full_name: "Asha Rao", course: null }];
    expect(seatToSave(seat("Available"), "Occupied", "7", textIds).student).toBe("Asha Rao");
    expect(seatToSave(seat("Available"), "Occupied", "7", students).student).toBe("Asha Rao");
  });
});

test.each([
  ["Available", "available", "Available"],
  ["Maintenance", "maintenance", "Offline"],
  ["Occupied", "occupied", "Asha Rao"],
  ["Broken", "occupied", "Asha Rao"],
  ["available", "occupied", "Asha Rao"],
])("status %j is drawn as %s with the caption %j", (status, look, caption) => {
  expect(seatLook(status)).toBe(look);
  expect(seatCaption(seat(status, "Asha Rao"))).toBe(caption);
});

test("the editor keeps a seated student and starts empty otherwise", () => {
  expect(editorChoices(seat("Occupied", "Asha Rao"))).toEqual({ condition: "Occupied", student: keepSeatedStudent });
  expect(editorChoices(seat("Available"))).toEqual({ condition: "Available", student: "" });
});

test("the counters count free and offline workstations; in use has none", () => {
  const seats = [seat("Available"), seat("Occupied", "A"), seat("Maintenance"), seat("Broken"), seat("Available")];
  expect(labCounters(seats)).toEqual({ totalCount: 5, available: 2, maintenance: 1 });
});

test("the twenty codes run PC-01 to PC-20 in text order", () => {
  expect(workstationCodes).toHaveLength(20);
  expect(workstationCodes[0]).toBe("PC-01");
  expect(workstationCodes[19]).toBe("PC-20");
  expect([...workstationCodes].sort()).toEqual(workstationCodes);
});
