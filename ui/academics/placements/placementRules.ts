import { formatIsoDateWithMonthName } from "../../shared/format";
import { textLimits, type FieldRules } from "../../shared/fieldChecks";
import type { PlacementDraft } from "./placementData";
import { containsFolded, numberOf, textOf } from "../../shared/values";

// The placement tracker's pure rules: the figures over all records, the list's filter and the
// display of packages, dates and statuses.

export const placementStatuses = ["Selected", "Interview Scheduled", "Alumni Network"] as const;

export const allPipelines = "All";

export type PlacementRecord = {
  id: number;
  student_id: number;
  company_name: string;
  designation: string;
  package_ctc: number;
  placement_date: string;
  status: string;
  full_name: string;
  course: string | null;
};

export type PlacementFigures = { totalPlaced: number; highestPackage: number; activeDrives: number };

// Over every listed record, whatever the filter and search on screen.
export function placementFigures(records: readonly PlacementRecord[]): PlacementFigures {
  let totalPlaced = 0;
  let highestPackage = 0;
  let activeDrives = 0;
  for (const record of records) {
    if (record.status === "Selected" || record.status === "Alumni Network") totalPlaced += 1;
    if (record.status === "Interview Scheduled") activeDrives += 1;
    highestPackage = Math.max(highestPackage, numberOf(record.package_ctc));
  }
  return { totalPlaced, highestPackage, activeDrives };
}

// The student's or the company's name holds the search (any letter case), and the filter is
// "All" or exactly the record's status.
export function recordShown(record: PlacementRecord, search: string, filter: string): boolean {
  const found = containsFolded(record.full_name, search) || containsFolded(record.company_name, search);
  return found && (filter === allPipelines || record.status === filter);
}

// The list's form of a package: always one decimal ("₹4.0 LPA").
export function listedPackage(packageCtc: unknown): string {
  return `₹${numberOf(packageCtc).toFixed(1)} LPA`;
}

export function statusColours(status: string): { background: string; color: string } {
  if (status === "Selected") return { background: "#dcfce7", color: "#15803d" };
  if (status === "Alumni Network") return { background: "#f3e8ff", color: "#6b21a8" };
  return { background: "#e0f2fe", color: "#0369a1" };
}

// The stored day read as midnight UTC and shown in the local calendar in the Indian English
// form of day, short month and year (WebKit writes "05-Mar-2025"); text
// that is no ISO date is shown as stored.
export function driveDate(iso: unknown): string {
  const text = textOf(iso);
  if (!/^\d{4}-\d{2}-\d{2}$/.test(text)) return text;
  return formatIsoDateWithMonthName(text);
}

// What each field of the form takes, for the field and for the save.
export const placementFieldRules = {
  company_name: { fieldName: "Corporate Recruiting Company", maxLength: textLimits.shortText },
  designation: { fieldName: "Assigned Designation / Role", maxLength: textLimits.shortText },
  placement_date: { fieldName: "Drive / Selection Date", span: "schedule" },
} as const satisfies FieldRules<PlacementDraft>;
