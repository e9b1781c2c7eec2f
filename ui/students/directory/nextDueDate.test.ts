import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { computeNextDueDate } from "./nextDueDate";

// Stored dates are read as midnight UTC, so west of UTC the local day is one earlier and the
// months advance from there. Node picks up a changed TZ at once, so each zone below runs in the
// same process whatever zone the run itself was started under.
const zones = [
  { zone: "Asia/Kolkata", west: false },
  { zone: "America/New_York", west: true },
  { zone: "UTC", west: false },
];

const cases = [
  { admitted: "2024-01-15", payments: 2, eastOrUtc: "15 Apr 2024", west: "14 Apr 2024" },
  { admitted: "2024-01-15", payments: 0, eastOrUtc: "15 Feb 2024", west: "14 Feb 2024" },
  { admitted: "2024-01-31", payments: 0, eastOrUtc: "2 Mar 2024", west: "1 Mar 2024" },
  { admitted: "2025-01-31", payments: 0, eastOrUtc: "3 Mar 2025", west: "2 Mar 2025" },
  { admitted: "2024-11-10", payments: 1, eastOrUtc: "10 Jan 2025", west: "9 Jan 2025" },
  { admitted: "2024-03-05", payments: undefined, eastOrUtc: "5 Apr 2024", west: "4 Apr 2024" },
  { admitted: "", payments: 3, eastOrUtc: "Immediately", west: "Immediately" },
  { admitted: null, payments: 0, eastOrUtc: "Immediately", west: "Immediately" },
];

describe.each(zones)("computeNextDueDate in $zone", ({ zone, west }) => {
  const startingZone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (startingZone === undefined) delete process.env.TZ;
    else process.env.TZ = startingZone;
  });

  it("is running in that zone", () => {
    const offset = new Date("2024-01-15T00:00:00Z").getTimezoneOffset();
    expect(west ? offset > 0 : offset <= 0).toBe(true);
  });

  it.each(cases)("admitted $admitted with $payments payments", ({ admitted, payments, eastOrUtc, west: westText }) => {
    expect(computeNextDueDate(admitted, payments)).toBe(west ? westText : eastOrUtc);
  });
});
