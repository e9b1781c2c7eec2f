import { describe, expect, test } from "vitest";
import { conversionRate, defaultFollowUpDate, emptyInquiryDraft, inquiryFrom, inquiryMatches, inquiryTotals } from "./inquiryRules";

describe("conversionRate", () => {
  test.each([
    [0, 0, 0],
    [1, 8, 13],
    [1, 3, 33],
    [2, 3, 67],
    [29, 200, 14],
    [3, 3, 100],
  ])("%s joined of %s is %s%%", (joined, total, rate) => {
    expect(conversionRate(joined, total)).toBe(rate);
  });
});

describe("inquiryTotals", () => {
  test("counts every row: open follow-ups are Open or Interested, the rate counts Joined", () => {
    const statuses = ["Open", "Interested", "Joined", "Not Interested", "Open", "joined", "Joined", "Closed"];
    expect(inquiryTotals(statuses.map((status) => ({ status })))).toEqual({ totalLeads: 8, openFollowUps: 3, conversionRate: 25 });
  });

  test("no rows give zeros without dividing", () => {
    expect(inquiryTotals([])).toEqual({ totalLeads: 0, openFollowUps: 0, conversionRate: 0 });
  });
});

// The clock is given as instants written with India's offset (five and a half hours east of
// UTC), so the cases mean the same in whatever zone the tests run.
describe("defaultFollowUpDate at UTC+5:30", () => {
  test.each([
    ["2026-03-14T00:10:00+05:30", "2026-03-14"],
    ["2026-03-14T05:29:59+05:30", "2026-03-14"],
    ["2026-03-14T05:30:00+05:30", "2026-03-15"],
    ["2026-03-14T23:59:00+05:30", "2026-03-15"],
    ["2026-02-28T12:00:00+05:30", "2026-03-01"],
    ["2024-02-28T12:00:00+05:30", "2024-02-29"],
    ["2026-12-31T06:00:00+05:30", "2027-01-01"],
  ])("at %s the next call defaults to %s", (moment, iso) => {
    expect(defaultFollowUpDate(new Date(moment))).toBe(iso);
  });

  test("a reset form takes the date of its own moment", () => {
    expect(emptyInquiryDraft(new Date("2026-03-14T05:30:00+05:30")).follow_up_date).toBe("2026-03-15");
  });
});

describe("inquiryMatches", () => {
  const row = { candidate_name: "pelan rusko", course_interested: "React Stack", phone_number: "98765 43210", status: "Interested" };
  test.each([
    ["", "All", true],
    ["PELAN", "All", true],
    ["rusko", "Interested", true],
    ["react", "All", true],
    ["STACK", "All", true],
    ["98765", "All", true],
    ["5 4321", "All", true],
    ["9876543210", "All", false],
    ["pelan", "Open", false],
    ["", "Joined", false],
    ["tally", "All", false],
  ])("search %j with filter %s lists it: %s", (search, filter, listed) => {
    expect(inquiryMatches(row, search, filter)).toBe(listed);
  });

  test("the phone number is compared exactly as typed, not in lower case", () => {
    const lettered = { ...row, phone_number: "Ext-ABC" };
    expect(inquiryMatches(lettered, "ABC", "All")).toBe(true);
    expect(inquiryMatches(lettered, "abc", "All")).toBe(false);
  });
});

describe("inquiryFrom", () => {
  test("trims the texts, keeps the source, status Open and the date as entered", () => {
    const draft = {
      ...emptyInquiryDraft(new Date("2026-03-14T10:00:00Z")),
      candidate_name: "  Pelan Rusko ",
      phone_number: " 9876543210 ",
      course_interested: "   ",
      lead_source: "Phone Call",
      notes: "  asked about fees  ",
    };
    expect(inquiryFrom(draft)).toEqual({
      candidateName: "Pelan Rusko",
      phoneNumber: "9876543210",
      courseInterested: "",
      leadSource: "Phone Call",
      status: "Open",
      followUpDate: "2026-03-15",
      notes: "asked about fees",
    });
  });
});
