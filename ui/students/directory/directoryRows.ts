// The directory's rows and everything it works out from them: what each student has paid,
// what he still owes, and which rows the filters let through.

import { roundToPaise } from "../../shared/money";
import { numberOf, textOf } from "../../shared/values";
import type { StudentRecord } from "../studentRecord";

export type { StudentRecord };

export type PaymentRecord = { student_id?: unknown; amount?: unknown; [column: string]: unknown };

export type DirectoryRow = StudentRecord & { paid_amount: number; payment_count: number };

export type FeeStateFilter = "All" | "Paid" | "Pending";

export type DirectoryFilters = { search: string; course: string; feeState: FeeStateFilter };

export const allCourses = "All";

export const initialDirectoryFilters: DirectoryFilters = { search: "", course: allCourses, feeState: "All" };

// Payments are matched to students here, in one pass, so a load costs two statements whatever
// the number of students.
export function buildDirectoryRows(students: StudentRecord[], payments: PaymentRecord[]): DirectoryRow[] {
  const totals = new Map<number, { paid: number; count: number }>();
  for (const payment of payments) {
    if (payment.student_id === null || payment.student_id === undefined) continue;
    const key = Number(payment.student_id);
    const total = totals.get(key) ?? { paid: 0, count: 0 };
    total.paid += numberOf(payment.amount);
    total.count += 1;
    totals.set(key, total);
  }
  return students.map((student) => {
    const total = totals.get(Number(student.id));
    return { ...student, paid_amount: total?.paid ?? 0, payment_count: total?.count ?? 0 };
  });
}

// Rounded to paise, so the drift of summed REAL amounts never leaves a "Dues: ₹0" student.
export function rowBalance(row: Pick<DirectoryRow, "total_fee" | "paid_amount">): number {
  return roundToPaise(numberOf(row.total_fee) - numberOf(row.paid_amount));
}

// An overpayment counts as paid too.
export function isFullyPaid(row: Pick<DirectoryRow, "total_fee" | "paid_amount">): boolean {
  return rowBalance(row) <= 0;
}

// A row with what the filters compare, worked out once when the rows are read rather than on
// every keystroke: the name and course in lower case, the phone as stored, the course as
// stored for the course filter, and whether the student has paid in full.
export type DirectorySearchEntry = {
  row: DirectoryRow;
  nameKey: string;
  phone: string;
  courseKey: string;
  course: string;
  fullyPaid: boolean;
};

export function directorySearchEntry(row: DirectoryRow): DirectorySearchEntry {
  const course = textOf(row.course);
  return {
    row,
    nameKey: textOf(row.full_name).toLowerCase(),
    phone: textOf(row.contact_number),
    courseKey: course.toLowerCase(),
    course,
    fullyPaid: isFullyPaid(row),
  };
}

export function directorySearchIndex(rows: readonly DirectoryRow[]): DirectorySearchEntry[] {
  return rows.map(directorySearchEntry);
}

function entryMatches(entry: DirectorySearchEntry, needle: string, filters: DirectoryFilters): boolean {
  const found = entry.nameKey.includes(needle) || entry.phone.includes(needle) || entry.courseKey.includes(needle);
  if (!found) return false;
  if (filters.course !== allCourses && entry.course !== filters.course) return false;
  if (filters.feeState === "Paid") return entry.fullyPaid;
  if (filters.feeState === "Pending") return !entry.fullyPaid;
  return true;
}

// The search text is lower-cased but not trimmed; the phone is compared as stored.
export function filterSearchIndex(index: readonly DirectorySearchEntry[], filters: DirectoryFilters): DirectoryRow[] {
  const needle = filters.search.toLowerCase();
  const shown: DirectoryRow[] = [];
  for (const entry of index) if (entryMatches(entry, needle, filters)) shown.push(entry.row);
  return shown;
}

type FilterResult = { filters: DirectoryFilters; needle: string; entries: DirectorySearchEntry[]; rows: DirectoryRow[] };

// How many recent results a directory filter keeps.
const rememberedResults = 16;

// The filter of one loaded index as the search box uses it, keystroke after keystroke: a filter
// met a moment ago (the search typed back with Backspace) hands back the rows it found then, and a
// search that only adds to one met before looks only among the rows that one found, since every
// row whose keys hold the longer text holds the shorter one too. The rows are those that
// filterSearchIndex finds, in the same order.
export function createDirectoryFilter(index: readonly DirectorySearchEntry[]): (filters: DirectoryFilters) => DirectoryRow[] {
  // The latest last.
  const recent: FilterResult[] = [];
  return (filters) => {
    const needle = filters.search.toLowerCase();
    const sameChoices = (result: FilterResult) => result.filters.course === filters.course && result.filters.feeState === filters.feeState;
    const met = recent.findIndex((result) => sameChoices(result) && result.filters.search === filters.search);
    if (met >= 0) {
      const [result] = recent.splice(met, 1);
      recent.push(result);
      return result.rows;
    }
    let base: readonly DirectorySearchEntry[] = index;
    for (let at = recent.length - 1; at >= 0; at -= 1) {
      const result = recent[at];
      if (sameChoices(result) && needle.includes(result.needle) && result.entries.length < base.length) base = result.entries;
    }
    const entries = base.filter((entry) => entryMatches(entry, needle, filters));
    recent.push({ filters, needle, entries, rows: entries.map((entry) => entry.row) });
    if (recent.length > rememberedResults) recent.shift();
    return recent[recent.length - 1].rows;
  };
}

export function matchesDirectoryFilters(row: DirectoryRow, filters: DirectoryFilters): boolean {
  return entryMatches(directorySearchEntry(row), filters.search.toLowerCase(), filters);
}

export function filterDirectoryRows(rows: DirectoryRow[], filters: DirectoryFilters): DirectoryRow[] {
  return filterSearchIndex(directorySearchIndex(rows), filters);
}

// Each distinct non-empty course, in the order it first appears (newest student first).
export function courseFilterEntries(rows: DirectoryRow[]): string[] {
  const seen = new Set<string>();
  for (const row of rows) {
    const course = textOf(row.course);
    if (course !== "") seen.add(course);
  }
  return [...seen];
}

// A course filter left pointing at a course no row has any more would hide every row while
// the choice shows "All Courses"; it goes back to all courses instead.
export function settleCourseFilter(course: string, rows: DirectoryRow[]): string {
  if (course === allCourses) return course;
  return courseFilterEntries(rows).includes(course) ? course : allCourses;
}
