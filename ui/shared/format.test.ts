import { afterEach, describe, expect, test } from "vitest";
import { formatDateTime, formatIsoDate, formatIsoDateWithMonthName, formatRupees, formatStudentCode, todayIsoDate } from "./format";

describe("formatRupees", () => {
  test.each([
    [0, "₹0"],
    [5, "₹5"],
    [999, "₹999"],
    [1000, "₹1,000"],
    [99999, "₹99,999"],
    [123456, "₹1,23,456"],
    [12345678, "₹1,23,45,678"],
    [1500.5, "₹1,500.5"],
    [1500.25, "₹1,500.25"],
    [0.125, "₹0.125"],
    [1234.56789, "₹1,234.568"],
    [100.1, "₹100.1"],
    [2000.0, "₹2,000"],
    [-5000, "₹-5,000"],
    [-123456.5, "₹-1,23,456.5"],
    [-0.0001, "₹0"],
    [Number.NaN, "₹0"],
  ])("%s shows as %s", (amount, shown) => {
    expect(formatRupees(amount)).toBe(shown);
  });
});

describe("todayIsoDate", () => {
  test.each([
    ["2026-03-14T00:00:00.000Z", "2026-03-14"],
    ["2026-03-13T23:59:59.999Z", "2026-03-13"],
    // 00:30 in India on 1 January is still 31 December in UTC.
    ["2025-12-31T19:00:00.000Z", "2025-12-31"],
    ["2024-02-29T12:00:00.000Z", "2024-02-29"],
  ])("at %s it is %s", (moment, iso) => {
    expect(todayIsoDate(new Date(moment))).toBe(iso);
  });
});

describe("formatStudentCode", () => {
  test.each([
    [1, 3, "STU-001"],
    [42, 3, "STU-042"],
    [999, 3, "STU-999"],
    [1234, 3, "STU-1234"],
    [7, 4, "STU-0007"],
    [12345, 4, "STU-12345"],
  ])("id %s padded to %s digits is %s", (id, digits, code) => {
    expect(formatStudentCode(id, digits)).toBe(code);
  });

  test("pads to three digits by default", () => {
    expect(formatStudentCode(5)).toBe("STU-005");
  });
});

// Node applies a change of process.env.TZ to Date and Intl at once, so one run covers both
// zones; each case first proves that the zone really took effect.
const originalZone = process.env.TZ;
afterEach(() => {
  if (originalZone === undefined) delete process.env.TZ;
  else process.env.TZ = originalZone;
});

function inZone(zone: string, januaryOffsetMinutes: number) {
  process.env.TZ = zone;
  expect(new Date(2024, 0, 15).getTimezoneOffset()).toBe(januaryOffsetMinutes);
}

describe.each([
  {
    zone: "Asia/Kolkata",
    offset: -330,
    dates: [
      ["2024-03-05", "5/3/2024"],
      ["2026-12-31", "31/12/2026"],
      ["2024-02-29", "29/2/2024"],
      ["2000-01-01", "1/1/2000"],
    ],
    named: [
      ["2024-03-05", "05 Mar 2024", "05 Mar"],
      ["2026-12-31", "31 Dec 2026", "31 Dec"],
    ],
    stamps: [
      // Five and a half hours ahead: 19:00 UTC on 31 December is already 1 January.
      ["2025-12-31T19:00:00.000Z", "1/1/2026"],
      ["2026-03-14T10:00:00.000Z", "14/3/2026"],
      ["2026-03-13T18:29:59.000Z", "13/3/2026"],
    ],
  },
  {
    zone: "America/New_York",
    offset: 300,
    dates: [
      // Midnight UTC is the evening before in New York.
      ["2024-03-05", "4/3/2024"],
      ["2026-12-31", "30/12/2026"],
      ["2024-03-01", "29/2/2024"],
      ["2000-01-01", "31/12/1999"],
    ],
    named: [
      ["2024-03-05", "04 Mar 2024", "04 Mar"],
      ["2027-01-01", "31 Dec 2026", "31 Dec"],
    ],
    stamps: [
      ["2025-12-31T19:00:00.000Z", "31/12/2025"],
      ["2026-03-14T10:00:00.000Z", "14/3/2026"],
      ["2026-03-14T03:00:00.000Z", "13/3/2026"],
    ],
  },
])("dates in $zone", ({ zone, offset, dates, named, stamps }) => {
  test.each(named)("stored date %s shows with its month name as %s (%s without the year)", (iso, withYear, withoutYear) => {
    inZone(zone, offset);
    expect(formatIsoDateWithMonthName(iso)).toBe(withYear);
    expect(formatIsoDateWithMonthName(iso, { withYear: false })).toBe(withoutYear);
  });

  test.each(dates)("stored date %s shows as %s", (iso, shown) => {
    inZone(zone, offset);
    expect(formatIsoDate(iso)).toBe(shown);
  });

  test.each(stamps)("payment at %s shows as %s", (stamp, shown) => {
    inZone(zone, offset);
    expect(formatDateTime(stamp)).toBe(shown);
  });

  test.each([
    [null, ""],
    [undefined, ""],
    ["", ""],
    // Not ISO date text: shown as stored rather than as "Invalid Date".
    ["14-03-2000", "14-03-2000"],
    ["2024-02-30", "2024-02-30"],
    ["someday", "someday"],
  ])("%s shows as %j", (value, shown) => {
    inZone(zone, offset);
    expect(formatIsoDate(value)).toBe(shown);
    expect(formatIsoDateWithMonthName(value)).toBe(shown);
  });
});

describe("a long list of dates", () => {
  const DateTimeFormat = Intl.DateTimeFormat;
  let formattersMade = 0;
  afterEach(() => {
    Intl.DateTimeFormat = DateTimeFormat;
  });
  function countFormattersMade() {
    formattersMade = 0;
    Intl.DateTimeFormat = new Proxy(DateTimeFormat, {
      construct(target, args) {
        formattersMade++;
        return Reflect.construct(target, args);
      },
    });
  }

  test("is written by one formatter per format, made again only when the local zone changes", () => {
    inZone("Asia/Kolkata", -330);
    formatIsoDate("2024-01-01");
    formatIsoDateWithMonthName("2024-01-01");
    formatIsoDateWithMonthName("2024-01-01", { withYear: false });
    countFormattersMade();
    const days = Array.from({ length: 1000 }, (_, day) => new Date(Date.UTC(2024, 0, 1 + day)).toISOString().slice(0, 10));
    for (const day of days) {
      formatIsoDate(day);
      formatDateTime(`${day}T10:00:00.000Z`);
      formatIsoDateWithMonthName(day);
      formatIsoDateWithMonthName(day, { withYear: false });
    }
    expect(formattersMade).toBe(0);

    inZone("America/New_York", 300);
    expect(formatIsoDate("2024-03-05")).toBe("4/3/2024");
    expect(formatIsoDateWithMonthName("2024-03-05")).toBe("04 Mar 2024");
    expect(formattersMade).toBe(2);
  });
});
