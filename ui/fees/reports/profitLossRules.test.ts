import { describe, expect, it } from "vitest";
import {
  barPercent,
  currentReportYear,
  hasNoActivity,
  monthlyFlowRows,
  profitDisplay,
  reportYearsFor,
  scaleMaximum,
  type InflowByMonth,
  type OutflowByMonth,
} from "./profitLossRules";

type Case = {
  name: string;
  inflow: InflowByMonth[];
  outflow: OutflowByMonth[];
  // month number -> [revenue, expenses]; every other month is 0 and 0.
  months: Record<number, [number, number]>;
  scale: number;
};

const cases: Case[] = [
  { name: "an empty year", inflow: [], outflow: [], months: {}, scale: 1 },
  {
    name: "a year whose every value is below 1",
    inflow: [{ month: "03", total_inflow: 0.4 }],
    outflow: [{ month: "03", total_outflow: 0.75 }],
    months: { 3: [0.4, 0.75] },
    scale: 1,
  },
  {
    name: "a month with vouchers only, beside a month of fees",
    inflow: [{ month: "01", total_inflow: 20000 }],
    outflow: [{ month: "05", total_outflow: 5000 }],
    months: { 1: [20000, 0], 5: [0, 5000] },
    scale: 20000,
  },
  {
    name: "the largest figure of the year is an expense",
    inflow: [
      { month: "12", total_inflow: 1000 },
      { month: "02", total_inflow: 3000 },
    ],
    outflow: [{ month: "02", total_outflow: 4500 }],
    months: { 2: [3000, 4500], 12: [1000, 0] },
    scale: 4500,
  },
  {
    name: "sums that arrive as text, and a group without a month",
    inflow: [
      { month: "07", total_inflow: "2500.5" },
      { month: null, total_inflow: 999999 },
    ],
    outflow: [],
    months: { 7: [2500.5, 0] },
    scale: 2500.5,
  },
];

describe("the twelve month rows and the scale of the bars", () => {
  it.each(cases)("$name", ({ inflow, outflow, months, scale }) => {
    const rows = monthlyFlowRows(inflow, outflow);
    expect(rows.map((row) => row.monthName)).toEqual([
      "January", "February", "March", "April", "May", "June",
      "July", "August", "September", "October", "November", "December",
    ]);
    rows.forEach((row, index) => {
      const [revenue, expenses] = months[index + 1] ?? [0, 0];
      expect(row).toEqual({ monthName: row.monthName, revenue, expenses, profit: revenue - expenses });
      expect(hasNoActivity(row)).toBe(revenue === 0 && expenses === 0);
    });
    expect(scaleMaximum(rows)).toBe(scale);
  });

  it("draws the year's largest figure across the whole cell and the others in proportion", () => {
    const rows = monthlyFlowRows([{ month: "01", total_inflow: 20000 }], [{ month: "05", total_outflow: 5000 }]);
    const scale = scaleMaximum(rows);
    expect(barPercent(rows[0].revenue, scale)).toBe(100);
    expect(barPercent(rows[4].expenses, scale)).toBe(25);
    expect(barPercent(0.5, scaleMaximum(monthlyFlowRows([{ month: "03", total_inflow: 0.5 }], [])))).toBe(50);
  });
});

describe("net profit as written in the statement", () => {
  it.each([
    [0, "₹0", false],
    [1500, "₹1,500", false],
    [-5000, "-₹5,000", true],
    [-1234567.5, "-₹12,34,567.5", true],
    [0.1 + 0.2 - 0.3, "₹0", false],
    [0.3 - (0.1 + 0.2), "₹0", false],
  ])("%d is written %s", (profit, text, loss) => {
    expect(profitDisplay(profit)).toEqual({ text, loss });
  });
});

describe("the year picker", () => {
  it.each([
    ["2026", ["2025", "2026", "2027"]],
    ["2025", ["2025", "2026", "2027"]],
    ["2028", ["2025", "2026", "2027", "2028"]],
    ["2024", ["2024", "2025", "2026", "2027"]],
  ])("in %s offers %j", (year, expected) => {
    expect(reportYearsFor(year)).toEqual(expected);
  });

  it("opens on the year of the local calendar, also in the first minutes of 1 January", () => {
    expect(currentReportYear(new Date(2028, 0, 1, 0, 30))).toBe("2028");
    expect(currentReportYear(new Date(2026, 11, 31, 23, 59))).toBe("2026");
    expect(reportYearsFor(currentReportYear(new Date(2028, 0, 1, 0, 30)))).toContain("2028");
  });
});
