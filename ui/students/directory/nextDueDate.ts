// The date a student's next instalment falls due: one month after admission for the first
// instalment, and one month further for every payment recorded, whatever its amount.

// Formats a calendar day given as UTC midnight, so that one formatter serves every time zone:
// the local day is worked out first. Making a formatter per row cost the directory more than
// all its other work together.
const dueDateFormat = new Intl.DateTimeFormat("en-IN", { day: "numeric", month: "short", year: "numeric", timeZone: "UTC" });

export function computeNextDueDate(admissionDate: unknown, paymentCount?: unknown): string {
  const text = admissionDate == null ? "" : String(admissionDate);
  if (text === "") return "Immediately";
  const payments = Number(paymentCount ?? 0) || 0;
  // An ISO date alone parses as midnight UTC; the months then advance in the local calendar,
  // so a day the target month lacks runs on into the next month (31 Jan + 1 month = 2/3 Mar).
  const due = new Date(text);
  due.setMonth(due.getMonth() + payments + 1);
  if (Number.isNaN(due.getTime())) return due.toLocaleDateString("en-IN");
  const localDay = new Date(0);
  localDay.setUTCFullYear(due.getFullYear(), due.getMonth(), due.getDate());
  return dueDateFormat.format(localDay);
}
