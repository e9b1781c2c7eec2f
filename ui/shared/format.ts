// Display forms shared by the views: money in Indian grouping, ISO dates in day/month/year.

const rupeeDigits = new Intl.NumberFormat("en-IN", { maximumFractionDigits: 3 });

// "₹" and the amount in Indian digit grouping (1,23,456), at most three decimals, none forced.
// A negative amount keeps its minus after the sign ("₹-5,000"). A value that is not a finite
// number (a missing total) shows as zero rather than "NaN".
export function formatRupees(amount: number): string {
  const value = Number.isFinite(amount) ? amount : 0;
  const text = rupeeDigits.format(value);
  // Rounding to three decimals can leave a bare "-0"; it is zero.
  return "₹" + (/^-0(\.0*)?$/.test(text) ? "0" : text);
}

// Today's calendar date in UTC as ISO date text: the default of every date field.
export function todayIsoDate(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

// "STU-" and the student id padded with zeros; a longer id is written whole.
export function formatStudentCode(id: number, minDigits = 3): string {
  return "STU-" + String(id).padStart(minDigits, "0");
}

const isoDateOnly = /^(\d{4})-(\d{2})-(\d{2})$/;

// Reads stored date text: a plain ISO date as midnight UTC of that day, a full ISO timestamp as
// the moment it names. Anything else is not a date.
function readStoredDate(text: string): Date | null {
  const parts = isoDateOnly.exec(text);
  if (parts) {
    const [, year, month, day] = parts.map(Number);
    const moment = new Date(Date.UTC(year, month - 1, day));
    return moment.getUTCMonth() === month - 1 && moment.getUTCDate() === day ? moment : null;
  }
  if (!/^\d{4}-\d{2}-\d{2}T/.test(text)) return null;
  const moment = new Date(text);
  return Number.isNaN(moment.getTime()) ? null : moment;
}

// Making a date formatter costs far more than using one (5,000 dates took over a second with one
// made per date, 19 ms with one), so each format has one, made at its first use. A formatter keeps
// the local time zone it was made in: it is made again when the zone's offsets in January and
// July, cheap to read, are no longer those it was made under.
const januaryProbe = new Date(2024, 0, 15);
const julyProbe = new Date(2024, 6, 15);

function localZoneKey(): string {
  return `${januaryProbe.getTimezoneOffset()}/${julyProbe.getTimezoneOffset()}`;
}

function sharedDateFormat(options: Intl.DateTimeFormatOptions): () => Intl.DateTimeFormat {
  let made: { zone: string; format: Intl.DateTimeFormat } | null = null;
  return () => {
    const zone = localZoneKey();
    if (made === null || made.zone !== zone) made = { zone, format: new Intl.DateTimeFormat("en-IN", options) };
    return made.format;
  };
}

const localShortDate = sharedDateFormat({ day: "numeric", month: "numeric", year: "numeric" });
const localNamedDate = sharedDateFormat({ day: "2-digit", month: "short", year: "numeric" });
const localNamedDay = sharedDateFormat({ day: "2-digit", month: "short" });

// A stored ISO date read as midnight UTC and shown in the local time zone as d/m/yyyy
// (west of Greenwich that is the evening before). Empty shows empty; text that is not an
// ISO date is shown as it is stored, so nothing is hidden.
export function formatIsoDate(iso: string | null | undefined): string {
  if (!iso) return "";
  const moment = readStoredDate(iso);
  return moment ? localShortDate().format(moment) : iso;
}

// A payment's UTC timestamp shown as its local calendar date, d/m/yyyy.
export function formatDateTime(isoTimestamp: string | null | undefined): string {
  return formatIsoDate(isoTimestamp);
}

// A stored ISO date read as midnight UTC and shown in the local time zone with a two-digit day
// and the abbreviated month name ("05 Mar 2024", or "05 Mar" without the year; this web view
// writes "05-Mar-2024"). Empty shows empty; text that is not an ISO date is shown as it is stored.
export function formatIsoDateWithMonthName(iso: string | null | undefined, { withYear = true } = {}): string {
  if (!iso) return "";
  const moment = readStoredDate(iso);
  if (!moment) return iso;
  return (withYear ? localNamedDate() : localNamedDay()).format(moment);
}
