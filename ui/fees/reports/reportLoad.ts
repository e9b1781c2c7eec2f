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

export type ReportQueries = {
  inflowByMonth(year: string): Promise<InflowByMonth[]>;
  outflowByMonth(year: string): Promise<OutflowByMonth[]>;
  expensesByCategory(year: string): Promise<CategoryTotal[]>;
  collectionsByCourse(year: string): Promise<CourseTotal[]>;
};

const loading = { state: "loading" } as const;
const missing = { state: "missing" } as const;

export const loadingParts: ReportParts = { statement: loading, categories: loading, courses: loading };

function ready<T>(value: T): Loadable<T> {
  return { state: "ready", value };
}

// The four selects in their order, each part handed to `show` as soon as it is known. The
// year's data hook keeps every part tied to the year it was read for; once another year is
// chosen (`show` answers false) the rest is not asked for.
export async function loadReportParts(year: string, queries: ReportQueries, show: (parts: ReportParts) => boolean): Promise<ReportParts> {
  const inflow = await queries.inflowByMonth(year);
  const outflow = await queries.outflowByMonth(year);
  const months = monthlyFlowRows(inflow, outflow);
  let parts: ReportParts = { ...loadingParts, statement: ready({ months, scaleMax: scaleMaximum(months) }) };
  if (!show(parts)) return parts;
  parts = { ...parts, categories: ready(await queries.expensesByCategory(year)) };
  if (!show(parts)) return parts;
  return { ...parts, courses: ready(await queries.collectionsByCourse(year)) };
}

// The parts to draw: after a failed load what arrived stays, and the rest is drawn empty as
// missing, never with the figures of a year chosen earlier.
export function partsToDraw({ data, loading: underWay, failure }: { data: ReportParts; loading: boolean; failure: string | null }): ReportParts {
  if (underWay || failure === null) return data;
  const settle = <T>(part: Loadable<T>): Loadable<T> => (part.state === "loading" ? missing : part);
  return { statement: settle(data.statement), categories: settle(data.categories), courses: settle(data.courses) };
}
