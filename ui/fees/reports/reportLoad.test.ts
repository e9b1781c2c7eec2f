import { describe, expect, it } from "vitest";
import { createKeyedLoader, stateForKey, type KeyedLoadState } from "../../shared/viewLoader";
import { loadingParts, loadReportParts, partsToDraw, type ReportParts, type ReportQueries } from "./reportLoad";

// Answers that the test releases by hand, in any order, so two years' loads can overlap.
function heldQueries() {
  const waiting: { year: string; name: string; release(rows: unknown[]): void; fail(error: unknown): void }[] = [];
  const hold = (name: string) => (year: string) =>
    new Promise<never[]>((resolve, reject) => {
      waiting.push({ year, name, release: (rows) => resolve(rows as never[]), fail: reject });
    });
  const queries: ReportQueries = {
    inflowByMonth: hold("inflow"),
    outflowByMonth: hold("outflow"),
    expensesByCategory: hold("categories"),
    collectionsByCourse: hold("courses"),
  };
  const settle = async () => {
    for (let turn = 0; turn < 5; turn++) await Promise.resolve();
  };
  // Releases the oldest held answer of that year and query.
  const answer = async (year: string, name: string, rows: unknown[] = []) => {
    await settle();
    const index = waiting.findIndex((held) => held.year === year && held.name === name);
    if (index < 0) throw new Error(`no ${name} query of ${year} is waiting`);
    waiting.splice(index, 1)[0].release(rows);
    await settle();
  };
  const failNext = async (year: string, name: string, error: unknown) => {
    await settle();
    const index = waiting.findIndex((held) => held.year === year && held.name === name);
    waiting.splice(index, 1)[0].fail(error);
    await settle();
  };
  return { queries, answer, failNext };
}

// The report as the view keeps it: loads go through the same keyed loader, by year, as the
// view's data hook, and are drawn through the same rule.
function screen(initialYear: string) {
  let state: KeyedLoadState<ReportParts> = { key: initialYear, data: loadingParts, loading: true, failure: null, ready: false };
  const failures: unknown[] = [];
  const loader = createKeyedLoader<ReportParts>(
    { initial: loadingParts, publish: (next) => (state = next), onFailure: (error) => failures.push(error) },
    initialYear,
  );
  const start = (year: string, queries: ReportQueries) => loader.load(year, (show) => loadReportParts(year, queries, show));
  const startFailing = (year: string, error: unknown) => loader.load(year, () => Promise.reject(error));
  return { start, startFailing, shown: (year: string): ReportParts => partsToDraw(stateForKey(state, year, loadingParts)), failures };
}

const january = (amount: number) => [{ month: "01", total_inflow: amount }];

describe("loading the report for a year", () => {
  it("shows each part as it arrives", async () => {
    const { queries, answer } = heldQueries();
    const view = screen("2025");
    const done = view.start("2025", queries);
    await answer("2025", "inflow", january(700));
    expect(view.shown("2025").statement.state).toBe("loading");
    await answer("2025", "outflow");
    const statement = view.shown("2025").statement;
    expect(statement.state === "ready" && statement.value.months[0].revenue).toBe(700);
    expect(view.shown("2025").categories.state).toBe("loading");
    await answer("2025", "categories", [{ category: "Salaries", total_spent: 10 }]);
    await answer("2025", "courses", [{ course: "", total_collected: 700 }]);
    await done;
    expect(view.shown("2025")).toEqual({
      statement: expect.objectContaining({ state: "ready" }),
      categories: { state: "ready", value: [{ category: "Salaries", total_spent: 10 }] },
      courses: { state: "ready", value: [{ course: "", total_collected: 700 }] },
    });
  });

  it("drops a slower answer of a year no longer chosen, whichever order the answers come in", async () => {
    const { queries, answer } = heldQueries();
    const view = screen("2025");
    const first = view.start("2025", queries);
    await answer("2025", "inflow", january(111));
    const second = view.start("2026", queries);
    // The later year answers first; then the earlier one's remaining answers arrive.
    await answer("2026", "inflow", january(222));
    await answer("2026", "outflow");
    await answer("2025", "outflow");
    await first;
    const statement = view.shown("2026").statement;
    expect(statement.state === "ready" && statement.value.months[0].revenue).toBe(222);
    expect(view.shown("2026").categories.state).toBe("loading");
    await answer("2026", "categories");
    await answer("2026", "courses");
    await second;
    expect(view.shown("2026").courses).toEqual({ state: "ready", value: [] });
  });

  it("shows a newly chosen year as loading, not with the figures of the year before", async () => {
    const { queries, answer } = heldQueries();
    const view = screen("2025");
    const first = view.start("2025", queries);
    for (const name of ["inflow", "outflow", "categories", "courses"]) await answer("2025", name, name === "inflow" ? january(5) : []);
    await first;
    expect(view.shown("2025").courses.state).toBe("ready");
    expect(view.shown("2027")).toEqual(loadingParts);
    void view.start("2027", queries);
    await answer("2027", "inflow");
    await answer("2027", "outflow");
    expect(view.shown("2027").statement.state).toBe("ready");
    expect(view.shown("2027").categories).toEqual({ state: "loading" });
  });

  it("keeps what arrived when a later select fails and marks the rest missing", async () => {
    const { queries, answer, failNext } = heldQueries();
    const view = screen("2026");
    const done = view.start("2026", queries);
    await answer("2026", "inflow", january(9));
    await answer("2026", "outflow");
    await failNext("2026", "categories", "no such table: expenses");
    await done;
    expect(view.shown("2026").statement.state).toBe("ready");
    expect(view.shown("2026").categories).toEqual({ state: "missing" });
    expect(view.shown("2026").courses).toEqual({ state: "missing" });
    expect(view.failures).toEqual(["no such table: expenses"]);
  });

  it("marks everything missing when the database cannot be opened", async () => {
    const view = screen("2026");
    await view.startFailing("2026", new Error("locked"));
    expect(view.shown("2026")).toEqual({ statement: { state: "missing" }, categories: { state: "missing" }, courses: { state: "missing" } });
    expect(view.failures).toEqual([new Error("locked")]);
  });

  it("says nothing about the failure of a year no longer chosen", async () => {
    const { queries, failNext } = heldQueries();
    const view = screen("2025");
    const first = view.start("2025", queries);
    void view.start("2026", queries);
    await failNext("2025", "inflow", "late failure");
    await first;
    expect(view.failures).toEqual([]);
    expect(view.shown("2026")).toEqual(loadingParts);
  });
});
