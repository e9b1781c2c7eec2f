import { monthlyFlowRows, scaleMaximum } from "./profitLossRules";
import type { InflowByMonth, MonthlyFlowRow, OutflowByMonth } from "./profitLossRules";

// The report loads in three parts, each drawn as soon as it has arrived. Every part is tied to
// the year it was loaded for, so figures of one year never stand under another year's label.

export type CategoryTotal = { category: string; total_spent: number };
export type CourseTotal = { course: string | null; total_collected: number };
export type Statement = { months: MonthlyFlowRow[]; scaleMax: number };

// "missing": the load failed before this part arrived; the part is drawn empty, never with the
// figures of a year chosen earlier.
export type Loadable<T> = { state: "loading" } | { state: "ready"; value: T } | { state: "missing" };

export type ReportParts = {
  statement: Loadable<Statement>;
  categories: Loadable<CategoryTotal[]>;
  courses: Loadable<CourseTotal[]>;
};

export type ReportState = { year: string; parts: ReportParts };

export type ReportQueries = {
  inflowByMonth(year: string): Promise<InflowByMonth[]>;
  outflowByMonth(year: string): Promise<OutflowByMonth[]>;
  expensesByCategory(year: string): Promise<CategoryTotal[]>;
  collectionsByCourse(year: string): Promise<CourseTotal[]>;
};

const loading = { state: "loading" } as const;
const missing = { state: "missing" } as const;

export const loadingParts: ReportParts = { statement: loading, categories: loading, courses: loading };

const partOrder = ["statement", "categories", "courses"] as const;
type PartName = (typeof partOrder)[number];

function ready<T>(value: T): Loadable<T> {
  return { state: "ready", value };
}

// Every part from `first` on, marked as never arrived.
function missingFrom(first: PartName): Partial<ReportParts> {
  return Object.fromEntries(partOrder.slice(partOrder.indexOf(first)).map((name) => [name, missing]));
}

// The parts on screen after an answer for `year`: an answer for another year than the one the
// state holds starts that year afresh, every part not in the answer still loading.
export function applyReportChange(state: ReportState, year: string, change: Partial<ReportParts>): ReportState {
  const base = state.year === year ? state.parts : loadingParts;
  return { year, parts: { ...base, ...change } };
}

// The parts to draw for the chosen year: those of another year are never shown.
export function partsFor(state: ReportState, year: string): ReportParts {
  return state.year === year ? state.parts : loadingParts;
}

type ReportLoad = {
  year: string;
  open(): Promise<ReportQueries>;
  // False once another year has been chosen (or the view is gone): the answer is dropped.
  isCurrent(): boolean;
  publish(change: Partial<ReportParts>): void;
  onFailure(error: unknown): void;
};

// The four selects in their order, each part handed on as soon as it is known. A failure ends
// the load: what arrived stays, the rest is marked missing.
export async function loadReport({ year, open, isCurrent, publish, onFailure }: ReportLoad): Promise<void> {
  let step: PartName = "statement";
  try {
    const queries = await open();
    const inflow = await queries.inflowByMonth(year);
    const outflow = await queries.outflowByMonth(year);
    if (!isCurrent()) return;
    const months = monthlyFlowRows(inflow, outflow);
    publish({ statement: ready({ months, scaleMax: scaleMaximum(months) }) });

    step = "categories";
    const categories = await queries.expensesByCategory(year);
    if (!isCurrent()) return;
    publish({ categories: ready(categories) });

    step = "courses";
    const courses = await queries.collectionsByCourse(year);
    if (!isCurrent()) return;
    publish({ courses: ready(courses) });
  } catch (error) {
    if (!isCurrent()) return;
    onFailure(error);
    publish(missingFrom(step));
  }
}
