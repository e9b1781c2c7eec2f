import { describe, expect, it } from "vitest";
import { formatRupees } from "../../shared/format";
import { listedPackage, placementFigures, recordShown, statusColours, type PlacementRecord } from "./placementRules";

const record = (status: string, package_ctc: number, extra: Partial<PlacementRecord> = {}): PlacementRecord => ({
  id: 1,
  student_id: 1,
  company_name: "infosys",
  designation: "Analyst",
  package_ctc,
  placement_date: "2025-03-05",
  status,
  full_name: "ravi kumar",
  course: "PGDCA",
  ...extra,
});

describe("placementFigures", () => {
  it.each<[string, PlacementRecord[], { totalPlaced: number; highestPackage: number; activeDrives: number }]>([
    ["no record", [], { totalPlaced: 0, highestPackage: 0, activeDrives: 0 }],
    ["only zero or negative packages", [record("Selected", 0), record("Selected", -2)], { totalPlaced: 2, highestPackage: 0, activeDrives: 0 }],
    [
      "the highest package of an interview still counting",
      [record("Selected", 4), record("Interview Scheduled", 9.5), record("Alumni Network", 6)],
      { totalPlaced: 2, highestPackage: 9.5, activeDrives: 1 },
    ],
    ["a status outside the three counted nowhere", [record("Dropped", 3)], { totalPlaced: 0, highestPackage: 3, activeDrives: 0 }],
  ])("%s", (_, records, figures) => {
    expect(placementFigures(records)).toEqual(figures);
  });
});

describe("packages", () => {
  it.each([
    [4, "₹4.0 LPA", "₹4"],
    [4.5, "₹4.5 LPA", "₹4.5"],
    [0, "₹0.0 LPA", "₹0"],
    [12.25, "₹12.3 LPA", "₹12.25"],
  ])("%d is listed as %s and carded as %s", (value, listed, card) => {
    expect(listedPackage(value)).toBe(listed);
    expect(formatRupees(value)).toBe(card);
  });
});

describe("recordShown", () => {
  const interview = record("Interview Scheduled", 5, { full_name: "meera shah", company_name: "tata consultancy" });
  it.each([
    ["", "All", true],
    ["MEERA", "All", true],
    ["TATA", "Interview Scheduled", true],
    ["analyst", "All", false],
    ["", "Selected", false],
    ["", "interview scheduled", false],
  ])("search %j with filter %j shows it: %s", (search, filter, shown) => {
    expect(recordShown(interview, search, filter)).toBe(shown);
  });
});

describe("statusColours", () => {
  it.each([
    ["Selected", "#15803d"],
    ["Alumni Network", "#6b21a8"],
    ["Interview Scheduled", "#0369a1"],
  ])("%s is drawn in %s", (status, color) => {
    expect(statusColours(status).color).toBe(color);
  });
});
