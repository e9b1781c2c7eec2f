// The date a student's next instalment falls due: one month after admission for the first
// instalment, and one month further for every payment recorded, whatever its amount.

const dueDateFormat: Intl.DateTimeFormatOptions = { day: "numeric", month: "short", year: "numeric" };

export function computeNextDueDate(admissionDate: unknown, paymentCount?: unknown): string {
  const text = admissionDate == null ? "" : String(admissionDate);
  if (text === "") return "Immediately";
  const payments = Number(paymentCount ?? 0) || 0;
  // An ISO date alone parses as midnight UTC; the months then advance in the local calendar,
  // so a day the target month lacks runs on into the next month (31 Jan + 1 month = 2/3 Mar).
  const due = new Date(text);
  due.setMonth(due.getMonth() + payments + 1);
  return due.toLocaleDateString("en-IN", dueDateFormat);
}
