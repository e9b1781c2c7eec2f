import { describe, expect, test } from "vitest";
import { emptyStaffDraft, staffMatchesSearch, staffMemberFrom, staffTotals } from "./staffRules";

describe("staffMatchesSearch", () => {
  const row = { name: "Meera Shah", role: "Admin Support" };
  test.each([
    ["", true],
    ["meera", true],
    ["SHAH", true],
    ["a s", true],
    ["admin", true],
    ["SUPPORT", true],
    ["teacher", false],
    [" meera", false],
    ["Meera Shah Admin", false],
  ])("search %j lists it: %s", (search, listed) => {
    expect(staffMatchesSearch(row, search)).toBe(listed);
  });

  test("a row without a name or role still answers the search", () => {
    const bare = { name: null, role: null } as unknown as { name: string; role: string };
    expect(staffMatchesSearch(bare, "")).toBe(true);
    expect(staffMatchesSearch(bare, "x")).toBe(false);
  });
});

describe("staffTotals", () => {
  test.each([
    { salaries: [], count: 0, payroll: 0 },
    { salaries: [25000, 18000.5], count: 2, payroll: 43000.5 },
    { salaries: [30000, -5000], count: 2, payroll: 25000 },
    { salaries: [12000, null, "abc", "1500"], count: 4, payroll: 13500 },
  ])("$salaries count $count and total $payroll", ({ salaries, count, payroll }) => {
    const rows = salaries.map((salary) => ({ salary }) as { salary: number });
    expect(staffTotals(rows)).toEqual({ totalStaff: count, monthlyPayroll: payroll });
  });
});

describe("staffMemberFrom", () => {
  const draft = { ...emptyStaffDraft(new Date("2026-03-14T20:00:00Z")), name: "  Ravi Kumar ", contact_number: " 98765 43210 ", salary: "18500.75" };

  test("trims the name and the contact number and reads the salary as a decimal", () => {
    expect(staffMemberFrom(draft)).toEqual({
      name: "Ravi Kumar",
      role: "Teacher",
      contactNumber: "98765 43210",
      salary: 18500.75,
      joiningDate: "2026-03-14",
    });
  });

  test.each([
    ["", 0],
    ["-1200", -1200],
    ["12abc", 12],
  ])("salary text %j is stored as %s", (salary, stored) => {
    expect(staffMemberFrom({ ...draft, salary })?.salary).toBe(stored);
  });

  test.each(["", "    ", "\t"])("a blank name %j saves nothing", (name) => {
    expect(staffMemberFrom({ ...draft, name })).toBeNull();
  });
});
