// The three ways a student record leaves the directory: the one-to-one WhatsApp reminder, the
// group reminder for the clipboard and the CSV file. Pure texts; the view sends them.

import { formatIsoDate, formatRupees, formatStudentCode } from "../../shared/format";
import { InstituteProfile } from "../../shared/pageSettings";
import { roundToPaise } from "../../shared/money";
import { numberOf, textOf } from "../../shared/values";
import { isFullyPaid, rowBalance, type DirectoryRow } from "./directoryRows";

const { instituteName, townName } = InstituteProfile;

const whatsAppSendPage = "https://web.whatsapp.com/send";

// The WhatsApp number when one is given (blanks alone count as none), else the contact number;
// digits only, and a ten-digit Indian number gets its country code.
export function reminderPhone(row: Pick<DirectoryRow, "whatsapp" | "contact_number">): string {
  const whatsapp = textOf(row.whatsapp).trim();
  const chosen = whatsapp !== "" ? whatsapp : textOf(row.contact_number).trim();
  const digits = chosen.replace(/[^0-9]/g, "");
  return digits.length === 10 ? `91${digits}` : digits;
}

export function buildReminderMessage(row: Pick<DirectoryRow, "full_name" | "course">, balance: number, dueDate: string): string {
  return [
    `Hello *${textOf(row.full_name)}*,`,
    "",
    `This is a gentle reminder from *${instituteName}* (${townName}).`,
    "",
    `Your pending fee balance for the *${textOf(row.course) || "course"}* is *${formatRupees(balance)}*.`,
    "",
    `🗓️ *Due Date:* ${dueDate}`,
    "",
    "Please clear your dues at your earliest convenience to ensure uninterrupted access to your classes. ",
    "",
    "_(If you have already paid, please ignore this message.)_",
    "",
    "Thank you!",
    `Director, ${instituteName}`,
  ].join("\n");
}

export function buildReminderLink(row: DirectoryRow, balance: number, dueDate: string): string {
  const text = encodeURIComponent(buildReminderMessage(row, balance, dueDate));
  return `${whatsAppSendPage}?phone=${reminderPhone(row)}&text=${text}`;
}

export function rowsWithDues(rows: readonly DirectoryRow[]): DirectoryRow[] {
  return rows.filter((row) => !isFullyPaid(row));
}

export function buildGroupReminder(duesRows: readonly DirectoryRow[]): string {
  const lines = duesRows.map(
    (row, index) => `${index + 1}. *${textOf(row.full_name)}* (${textOf(row.course) || "Course"}) - ${formatRupees(rowBalance(row))}`,
  );
  return [
    `📢 *FEE REMINDER - ${instituteName}* 📢`,
    "",
    "Hello Students,",
    "Please clear your pending dues at the earliest.",
    "",
    "*Pending List:*",
    ...lines,
    "",
    "_(If you have recently paid, please ignore this message. Contact the office for any queries.)_",
    "",
    "Thank you,",
    `Director, ${instituteName}`,
  ].join("\n");
}

export const csvHeader = ["ID", "Name", "Course", "Phone", "Total Fee", "Paid Amount", "Pending Balance", "Admission Date"];

// A spreadsheet program evaluates a cell that begins with one of these as a formula. A phone
// number is no exception: "+91-99887-76655" is read as a sum and "-5551234" as a negative
// number, so it gets the apostrophe like any other text.
const formulaLead = /^[=+\-@\t\r]/;

// Texts come from what staff typed; numbers are the page's own sums and stay numbers (a
// negative balance is meant to be read as one).
type CsvCell = { text: string } | { number: number };

export function csvCellText(cell: CsvCell): string {
  if ("number" in cell) return String(cell.number);
  return formulaLead.test(cell.text) ? `'${cell.text}` : cell.text;
}

// Every field between double quotes, a quote inside written twice, as CSV requires.
function csvLine(cells: CsvCell[]): string {
  return cells.map((cell) => `"${csvCellText(cell).replace(/"/g, '""')}"`).join(",");
}

// Sums of REAL amounts are rounded to paise, as the directory shows them.
function directoryCsvCells(row: DirectoryRow, formatDate: (iso: string) => string): CsvCell[] {
  const admission = textOf(row.admission_date);
  return [
    { text: formatStudentCode(row.id) },
    { text: textOf(row.full_name) },
    { text: textOf(row.course) || "N/A" },
    { text: textOf(row.contact_number) || "N/A" },
    { number: numberOf(row.total_fee) },
    { number: roundToPaise(numberOf(row.paid_amount)) },
    { number: rowBalance(row) },
    { text: admission === "" ? "N/A" : formatDate(admission) },
  ];
}

// One row's line of the file, its admission date written by `formatDate`.
export function directoryCsvLine(row: DirectoryRow, formatDate: (iso: string) => string): string {
  return csvLine(directoryCsvCells(row, formatDate));
}

// A date formatter that formats each distinct text once: thousands of students share a few
// hundred admission dates, and the locale's formatting costs far more than a look-up.
function distinctDateFormatter(): (iso: string) => string {
  const formatted = new Map<string, string>();
  return (iso) => {
    let text = formatted.get(iso);
    if (text === undefined) {
      text = formatIsoDate(iso);
      formatted.set(iso, text);
    }
    return text;
  };
}

// Lines are encoded this many at a time, so that no text of the whole file is ever made.
const linesPerPart = 512;

// UTF-8 takes at most three bytes for each UTF-16 unit of a text (a pair of surrogates: four).
const mostBytesPerUnit = 3;

// The header and one line per row, joined by line feeds with none after the last; UTF-8
// without a byte-order mark. The bytes are written part by part into one buffer, sized at
// first from the first part's length and grown only when later rows run longer.
export function directoryCsvBytes(rows: readonly DirectoryRow[]): Uint8Array {
  const encoder = new TextEncoder();
  const formatDate = distinctDateFormatter();
  let buffer = new Uint8Array(0);
  let used = 0;
  for (let start = 0; start === 0 || start < rows.length; start += linesPerPart) {
    const end = Math.min(start + linesPerPart, rows.length);
    let part = start === 0 ? csvHeader.join(",") : "";
    for (let index = start; index < end; index++) part += "\n" + directoryCsvLine(rows[index], formatDate);
    const needed = used + part.length * mostBytesPerUnit;
    if (needed > buffer.length) {
      // The rows still to come, guessed as long as this part's in mostly one-byte letters.
      const rest = Math.ceil(((rows.length - end) * part.length * 1.25) / Math.max(end - start, 1));
      const grown = new Uint8Array(Math.max(needed + rest, buffer.length * 2));
      grown.set(buffer.subarray(0, used));
      buffer = grown;
    }
    used += encoder.encodeInto(part, buffer.subarray(used)).written;
  }
  return buffer.subarray(0, used);
}
