// The years a date field takes. A date typed with a two-digit year ("12/04/05") reaches the
// page as year 5, which every date field would otherwise store: each field names the span of
// years its dates can fall in, the field refuses the rest, and the save checks again, since a
// value can reach the form without passing the field.

// birth: a date of birth, from 1900 up to today.
// record: a day of the office's own work (an admission, a payment, an expense, a joining, an
//   enquiry's call, a task, a day's attendance), from 2000 up to a year ahead.
// schedule: a day planned further out (an exam, a placement drive), from 2000 up to five years
//   ahead.
export type DateSpan = "birth" | "record" | "schedule";

export type DateBounds = { min: string; max: string };

const spans: Record<DateSpan, { firstYear: number; yearsAhead: number }> = {
  birth: { firstYear: 1900, yearsAhead: 0 },
  record: { firstYear: 2000, yearsAhead: 1 },
  schedule: { firstYear: 2000, yearsAhead: 5 },
};

// A date field's value: four-digit year, month and day. A wider year ("+12345", "275760")
// is no date any field takes.
const isoDate = /^(\d{4})-(\d{2})-(\d{2})$/;

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

// The local calendar day as ISO date text: the day the clerk sees on the wall.
export function localIsoDate(now: Date = new Date()): string {
  return `${pad(now.getFullYear(), 4)}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

function readIsoDate(text: string): { year: number; month: number; day: number } | null {
  const parts = isoDate.exec(text);
  if (!parts) return null;
  const [year, month, day] = parts.slice(1).map(Number);
  const moment = new Date(Date.UTC(2000, month - 1, day));
  moment.setUTCFullYear(year);
  const real = moment.getUTCFullYear() === year && moment.getUTCMonth() === month - 1 && moment.getUTCDate() === day;
  return real ? { year, month, day } : null;
}

// The same day some years later; 29 February becomes 28 February in a year without one.
function yearsLater(today: string, years: number): string {
  const date = readIsoDate(today);
  if (!date) throw new Error(`today is no ISO date: ${today}`);
  const year = date.year + years;
  const lastDay = new Date(Date.UTC(2000, date.month, 0));
  lastDay.setUTCFullYear(year, date.month, 0);
  return `${pad(year, 4)}-${pad(date.month)}-${pad(Math.min(date.day, lastDay.getUTCDate()))}`;
}

// The first and last day the span takes, as the field's min and max.
export function dateBounds(span: DateSpan, today: string): DateBounds {
  const { firstYear, yearsAhead } = spans[span];
  return { min: `${firstYear}-01-01`, max: yearsLater(today, yearsAhead) };
}

// ISO date text as the field shows it in this locale: day/month/year, the year whole.
function shownAsTyped(iso: string): string {
  const date = readIsoDate(iso);
  return date ? `${pad(date.day)}/${pad(date.month)}/${pad(date.year, 4)}` : iso;
}

// The complaint about a date field's value, naming the field, or "" when the value is in its
// span. An empty value is not this rule's to refuse: a required field says so itself.
export function dateRangeRefusal(fieldName: string, value: string, span: DateSpan, today: string): string {
  if (value === "") return "";
  const { min, max } = dateBounds(span, today);
  const range = `${shownAsTyped(min)} and ${shownAsTyped(max)}`;
  if (!readIsoDate(value)) return `${fieldName} must be a date between ${range}.`;
  if (value >= min && value <= max) return "";
  return `${fieldName} must be a date between ${range}, with the year in four digits: ${shownAsTyped(value)} is not.`;
}

export type DateCheck = { fieldName: string; value: string; span: DateSpan };

// The first complaint among a form's dates, or "" when every one is in its span.
export function firstDateRefusal(checks: readonly DateCheck[], today: string): string {
  for (const check of checks) {
    const refusal = dateRangeRefusal(check.fieldName, check.value, check.span, today);
    if (refusal !== "") return refusal;
  }
  return "";
}
