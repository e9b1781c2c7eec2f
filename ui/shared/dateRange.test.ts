import { describe, expect, test } from "vitest";
import { dateBounds, dateRangeRefusal, firstDateRefusal, localIsoDate, type DateSpan } from "./dateRange";

const today = "2026-12-17";

describe("the bounds of each span", () => {
  test.each<[string, DateSpan, string, string]>([
    ["Date of Birth", "birth", "1900-01-01", "2026-12-17"],
    ["Admission Date", "record", "2000-01-01", "2027-12-17"],
    ["Transaction Date", "record", "2000-01-01", "2027-12-17"],
    ["Joining Date", "record", "2000-01-01", "2027-12-17"],
    ["Next Call Date", "record", "2000-01-01", "2027-12-17"],
    ["Date Conducted", "schedule", "2000-01-01", "2031-12-17"],
    ["Drive / Selection Date", "schedule", "2000-01-01", "2031-12-17"],
  ])("%s (%s): %s to %s", (_field, span, min, max) => {
    expect(dateBounds(span, today)).toEqual({ min, max });
  });

  test("29 February a year on is 28 February, and four years on is 29 February again", () => {
    expect(dateBounds("record", "2028-02-29").max).toBe("2029-02-28");
    expect(dateBounds("birth", "2028-02-29").max).toBe("2028-02-29");
    expect(dateBounds("schedule", "2024-02-29").max).toBe("2029-02-28");
  });
});

describe("a value against its span", () => {
  test.each<[DateSpan, string, boolean]>([
    // A short year typed day-first reaches the page as year 5 or 12.
    ["birth", "0005-04-12", false],
    ["birth", "0012-04-05", false],
    ["record", "0026-01-15", false],
    ["schedule", "0031-06-01", false],
    // Four-digit years in the span.
    ["birth", "2005-04-12", true],
    ["record", "2026-01-15", true],
    ["schedule", "2030-06-01", true],
    // The bounds themselves, and a day either side.
    ["birth", "1900-01-01", true],
    ["birth", "1899-12-31", false],
    ["birth", "2026-12-17", true],
    ["birth", "2026-12-18", false],
    ["record", "2000-01-01", true],
    ["record", "1999-12-31", false],
    ["record", "2027-12-17", true],
    ["record", "2027-12-18", false],
    ["schedule", "2031-12-17", true],
    ["schedule", "2031-12-18", false],
    // What a date field never gives, but a script can.
    ["record", "275760-01-01", false],
    ["record", "2026-02-30", false],
    ["record", "15/01/2026", false],
  ])("%s %s: taken %s", (span, value, taken) => {
    expect(dateRangeRefusal("The Date", value, span, today) === "").toBe(taken);
  });

  test("an empty value is left to the field's own required check", () => {
    expect(dateRangeRefusal("Next Call Date", "", "record", today)).toBe("");
  });

  test("the complaint names the field, its span and the value as the field shows it", () => {
    expect(dateRangeRefusal("Date of Birth", "0005-04-12", "birth", today)).toBe(
      "Date of Birth must be a date between 01/01/1900 and 17/12/2026, with the year in four digits: 12/04/0005 is not.",
    );
    expect(dateRangeRefusal("Transaction Date", "junk", "record", today)).toBe("Transaction Date must be a date between 01/01/2000 and 17/12/2027.");
  });

  test("a form's first refused date is the one reported", () => {
    const checks = [
      { fieldName: "Date of Birth", value: "2005-04-12", span: "birth" as const },
      { fieldName: "Admission Date", value: "0026-01-15", span: "record" as const },
      { fieldName: "Exam", value: "0001-01-01", span: "schedule" as const },
    ];
    expect(firstDateRefusal(checks, today)).toMatch(/^Admission Date /);
    expect(firstDateRefusal(checks.slice(0, 1), today)).toBe("");
  });
});

test("today is the local calendar day", () => {
  expect(localIsoDate(new Date(2026, 0, 5, 0, 30))).toBe("2026-01-05");
  expect(localIsoDate(new Date(2026, 11, 31, 23, 59))).toBe("2026-12-31");
});
