import { describe, expect, it } from "vitest";
import { emptyExpenseDraft, ledgerTotals, visibleExpenses, voidQuestion } from "./expenseRules";

const vouchers = [
  { id: 6, amount: 15000, category: "Salaries", date: "2026-03-31", remarks: "March salaries" },
  { id: 5, amount: 0.5, category: "Miscellaneous Costs", date: "2026-03-01", remarks: "Paper clips" },
  { id: 4, amount: 1200, category: "Rent & Maintenance", date: "2026-02-28", remarks: "Roof repair" },
  { id: 3, amount: 800, category: "Electricity & Utilities", date: "2026-02-01", remarks: null },
  { id: 2, amount: 5000, category: "Marketing & Printing", date: "2025-03-15", remarks: "Leaflets" },
  { id: 1, amount: 250, category: "Salaries", date: "2026-04-02", remarks: "Advance for April" },
];
const allTime = 15000 + 0.5 + 1200 + 800 + 5000 + 250;

// The clocks are instants written in India's offset: the month is the UTC month, so the first
// hours and a half of the 1st there still belong to the month before.
describe("the month cards around the turn of a month seen from UTC+5:30", () => {
  it.each([
    ["00:15 on 1 March, still February in UTC", "2026-03-01T00:15:00+05:30", 1200 + 800, "2026-02-28"],
    ["05:29 on 1 March, one minute before UTC midnight", "2026-03-01T05:29:59+05:30", 1200 + 800, "2026-02-28"],
    ["05:30 on 1 March, UTC midnight", "2026-03-01T05:30:00+05:30", 15000 + 0.5, "2026-03-01"],
    ["late on 31 March", "2026-03-31T23:59:00+05:30", 15000 + 0.5, "2026-03-31"],
    ["05:30 on 1 April", "2026-04-01T05:30:00+05:30", 250, "2026-04-01"],
    ["a month without vouchers", "2027-01-10T12:00:00+05:30", 0, "2027-01-10"],
  ])("%s", (_case, instant, currentMonth, defaultDate) => {
    const now = new Date(instant);
    expect(ledgerTotals(vouchers, now)).toEqual({ totalExpense: allTime, currentMonthExpense: currentMonth });
    expect(emptyExpenseDraft(now)).toEqual({ amount: "", category: "Salaries", date: defaultDate, remarks: "" });
  });

  it("counts nothing on an empty ledger", () => {
    expect(ledgerTotals([], new Date("2026-03-01T00:15:00+05:30"))).toEqual({ totalExpense: 0, currentMonthExpense: 0 });
  });

  it("reads amounts stored as text and skips what is no number", () => {
    const rows = [
      { amount: "100.25", category: "Salaries", date: "2026-03-02", remarks: "" },
      { amount: null, category: "Salaries", date: "2026-03-02", remarks: "" },
    ];
    expect(ledgerTotals(rows, new Date("2026-03-10T00:00:00Z"))).toEqual({ totalExpense: 100.25, currentMonthExpense: 100.25 });
  });
});

describe("the rows the filter and the search let through", () => {
  const ids = (search: string, category: string) => visibleExpenses(vouchers, search, category).map((row) => row.id);

  it.each([
    ["nothing chosen shows every row in load order", "", "All", [6, 5, 4, 3, 2, 1]],
    ["the search reads the remarks in any case", "ROOF", "All", [4]],
    ["the search reads the category too", "utilities", "All", [3]],
    ["a voucher without remarks is found by its category", "electricity", "All", [3]],
    ["the search is not trimmed", "clips ", "All", []],
    ["the filter takes the exact category", "", "Salaries", [6, 1]],
    ["filter and search together", "april", "Salaries", [1]],
    ["a search that matches only outside the filter", "roof", "Salaries", []],
    ["a filter in other letter case matches nothing", "", "salaries", []],
  ])("%s", (_case, search, category, expected) => {
    expect(ids(search, category)).toEqual(expected);
  });
});

describe("the void question", () => {
  it.each([
    [3, 15000, "#3 totaling ₹15000?"],
    [12, 0.5, "#12 totaling ₹0.5?"],
    [7, 123456.75, "#7 totaling ₹123456.75?"],
  ])("names voucher %i with its plain amount", (id, amount, part) => {
    const question = voidQuestion(id, amount);
    expect(question).toBe(`Are you absolutely sure you want to permanently void expense record ${part} This alters financial history grids.`);
  });
});
