import { describe, expect, test } from "vitest";
import type { DirectoryRow } from "./directoryRows";
import { formatIsoDate } from "../../shared/format";
import {
  csvCellText,
  csvHeader,
  directoryCsvLine,
  buildGroupReminder,
  buildReminderLink,
  buildReminderMessage,
  directoryCsvBytes,
  reminderPhone,
  rowsWithDues,
} from "./directoryOutputs";

function row(values: Partial<DirectoryRow> & { id: number }): DirectoryRow {
  return {
    full_name: "Asha Rao",
    course: "Tally",
    contact_number: "9876543210",
    whatsapp: "",
    total_fee: 5000,
    admission_date: "2024-03-05",
    paid_amount: 0,
    payment_count: 0,
    ...values,
  };
}

describe("the reminder's phone", () => {
  test.each([
    { name: "ten digits with blanks and dashes get 91", whatsapp: "98765-432 10", contact: "", phone: "919876543210" },
    { name: "+91 keeps its twelve digits, no second prefix", whatsapp: "+91 98765 43210", contact: "", phone: "919876543210" },
    { name: "a leading 0 keeps eleven digits, no prefix", whatsapp: "09876543210", contact: "", phone: "09876543210" },
    { name: "an empty WhatsApp falls back to the contact number", whatsapp: "", contact: " 98765 43210 ", phone: "919876543210" },
    { name: "a WhatsApp of blanks falls back too", whatsapp: "   ", contact: "9876543210", phone: "919876543210" },
    { name: "a missing WhatsApp falls back", whatsapp: null, contact: "9876543210", phone: "919876543210" },
    { name: "the WhatsApp number wins over the contact number", whatsapp: "9000000001", contact: "9876543210", phone: "919000000001" },
    { name: "nothing at all gives an empty phone", whatsapp: null, contact: null, phone: "" },
    { name: "other lengths are used unchanged", whatsapp: "12345", contact: "", phone: "12345" },
  ])("$name", ({ whatsapp, contact, phone }) => {
    expect(reminderPhone({ whatsapp, contact_number: contact as string })).toBe(phone);
  });
});

describe("the one-to-one reminder", () => {
  const message = buildReminderMessage({ full_name: "Asha Rao", course: "Tally" }, 1500.5, "5 Apr 2024");

  test("is fourteen lines with no line feed after the last", () => {
    const lines = message.split("\n");
    expect(lines).toHaveLength(14);
    expect(lines[0]).toBe("Hello *Asha Rao*,");
    expect(lines[2]).toBe("This is a gentle reminder from *QUELNA* (Varnel).");
    expect(lines[4]).toBe("Your pending fee balance for the *Tally* is *₹1,500.5*.");
    expect(lines[6]).toBe("🗓️ *Due Date:* 5 Apr 2024");
    expect(lines[8]).toBe("Please clear your dues at your earliest convenience to ensure uninterrupted access to your classes. ");
    expect(lines[10]).toBe("_(If you have already paid, please ignore this message.)_");
    expect(lines.slice(12)).toEqual(["Thank you!", "Director, QUELNA"]);
    expect([1, 3, 5, 7, 9, 11].map((index) => lines[index])).toEqual(["", "", "", "", "", ""]);
  });

  test("says \"course\" when the row has none", () => {
    expect(buildReminderMessage({ full_name: "X", course: "" }, 10, "Immediately").split("\n")[4]).toBe(
      "Your pending fee balance for the *course* is *₹10*.",
    );
  });

  test.each([
    { name: "line feeds", text: "a\nb", encoded: "a%0Ab" },
    { name: "an emoji as its UTF-8 bytes", text: "🗓️", encoded: "%F0%9F%97%93%EF%B8%8F" },
    { name: "the characters left as they are", text: "Az09-_.!~*'()", encoded: "Az09-_.!~*'()" },
    { name: "the query's own characters", text: "a&b=c?d#e+f g/h", encoded: "a%26b%3Dc%3Fd%23e%2Bf%20g%2Fh" },
    { name: "the rupee sign", text: "₹", encoded: "%E2%82%B9" },
  ])("the link escapes $name", ({ text, encoded }) => {
    const link = buildReminderLink(row({ id: 1, full_name: text }), 100, "x");
    expect(link.startsWith("https://web.whatsapp.com/send?phone=919876543210&text=Hello%20*")).toBe(true);
    expect(link).toContain(`Hello%20*${encoded}*%2C%0A%0AThis%20is`);
  });

  test("the link's text decodes back to the message", () => {
    const link = new URL(buildReminderLink(row({ id: 1, course: "C & C++" }), 1500.5, "5 Apr 2024"));
    expect(link.origin + link.pathname).toBe("https://web.whatsapp.com/send");
    expect([...link.searchParams.keys()]).toEqual(["phone", "text"]);
    expect(link.searchParams.get("text")).toBe(buildReminderMessage({ full_name: "Asha Rao", course: "C & C++" }, 1500.5, "5 Apr 2024"));
  });
});

describe("the group reminder", () => {
  const rows = [
    row({ id: 9, full_name: "Paid Up", paid_amount: 5000 }),
    row({ id: 8, full_name: "Owes Some", course: "", paid_amount: 1000 }),
    row({ id: 7, full_name: "Overpaid", paid_amount: 6000 }),
    row({ id: 6, full_name: "Owes All", course: "Web Design", total_fee: 12500.5 }),
  ];

  test("numbers every row with dues from 1, in the rows' order, and leaves out the paid and overpaid", () => {
    const dues = rowsWithDues(rows);
    expect(dues.map((due) => due.id)).toEqual([8, 6]);
    expect(buildGroupReminder(dues)).toBe(
      [
        "📢 *FEE REMINDER - QUELNA* 📢",
        "",
        "Hello Students,",
        "Please clear your pending dues at the earliest.",
        "",
        "*Pending List:*",
        "1. *Owes Some* (Course) - ₹4,000",
        "2. *Owes All* (Web Design) - ₹12,500.5",
        "",
        "_(If you have recently paid, please ignore this message. Contact the office for any queries.)_",
        "",
        "Thank you,",
        "Director, QUELNA",
      ].join("\n"),
    );
  });
});

const buildDirectoryCsv = (rows: readonly DirectoryRow[]) => new TextDecoder().decode(directoryCsvBytes(rows));

describe("the CSV", () => {
  // The stored date read as midnight UTC and shown as a local day/month/year.
  const admitted = new Date(Date.UTC(2024, 2, 5)).toLocaleDateString("en-IN");
  const header = "ID,Name,Course,Phone,Total Fee,Paid Amount,Pending Balance,Admission Date";
  const line = (values: Partial<DirectoryRow>) => buildDirectoryCsv([row({ id: 1, ...values })]).split("\n")[1];

  test.each([
    { name: "a plain row", values: {}, line: `"STU-001","Asha Rao","Tally","9876543210","5000","0","5000","${admitted}"` },
    { name: "a comma stays inside its field", values: { full_name: "Rao, Asha" }, line: `"STU-001","Rao, Asha","Tally","9876543210","5000","0","5000","${admitted}"` },
    { name: "a quote is written twice", values: { full_name: 'Asha "AR" Rao' }, line: `"STU-001","Asha ""AR"" Rao","Tally","9876543210","5000","0","5000","${admitted}"` },
    { name: "a line break stays inside its field", values: { course: "Tally\nPrime" }, line: '"STU-001","Asha Rao","Tally' },
    { name: "empty course, phone and date", values: { course: "", contact_number: "", admission_date: "", total_fee: null }, line: '"STU-001","Asha Rao","N/A","N/A","0","0","0","N/A"' },
    { name: "paise in shortest form", values: { total_fee: 4500.5, paid_amount: 0.1 + 0.2 }, line: `"STU-001","Asha Rao","Tally","9876543210","4500.5","0.3","4500.2","${admitted}"` },
    { name: "an overpayment is a negative number", values: { total_fee: 5000, paid_amount: 5500 }, line: `"STU-001","Asha Rao","Tally","9876543210","5000","5500","-500","${admitted}"` },
    { name: "a fee kept as text", values: { total_fee: "7000" }, line: `"STU-001","Asha Rao","Tally","9876543210","7000","0","7000","${admitted}"` },
  ])("$name", ({ values, line: expected }) => {
    expect(line(values)).toBe(expected);
  });

  test.each([
    { name: "a name beginning with =", values: { full_name: "=HYPERLINK(\"x\")" }, cell: 1, text: '"\'=HYPERLINK(""x"")"' },
    { name: "a name beginning with +", values: { full_name: "+1" }, cell: 1, text: "\"'+1\"" },
    { name: "a name beginning with -", values: { full_name: "-2+3" }, cell: 1, text: "\"'-2+3\"" },
    { name: "a course beginning with @", values: { course: "@SUM(A1)" }, cell: 2, text: "\"'@SUM(A1)\"" },
    { name: "a name beginning with a tab", values: { full_name: "\t=1" }, cell: 1, text: "\"'\t=1\"" },
    { name: "a name beginning with a carriage return", values: { full_name: "\r=1" }, cell: 1, text: "\"'\r=1\"" },
    { name: "a phone that is a formula", values: { contact_number: "=1+2" }, cell: 3, text: "\"'=1+2\"" },
    { name: "a phone with letters after +", values: { contact_number: "+91 CALL" }, cell: 3, text: "\"'+91 CALL\"" },
    { name: "a phone with a leading + (read as a sum)", values: { contact_number: "+91-99887-76655" }, cell: 3, text: "\"'+91-99887-76655\"" },
    { name: "a phone of digits after +", values: { contact_number: "+919988776655" }, cell: 3, text: "\"'+919988776655\"" },
    { name: "a phone with a leading dash (read as a negative number)", values: { contact_number: "-5551234" }, cell: 3, text: "\"'-5551234\"" },
    { name: "a phone beginning with @", values: { contact_number: "@98765" }, cell: 3, text: "\"'@98765\"" },
    { name: "a phone beginning with a tab", values: { contact_number: "\t98765" }, cell: 3, text: "\"'\t98765\"" },
    { name: "a phone of digits and blanks stays", values: { contact_number: "98765 43210" }, cell: 3, text: '"98765 43210"' },
    { name: "a phone with a + inside stays", values: { contact_number: "0091+98765" }, cell: 3, text: '"0091+98765"' },
    { name: "a name in Devanagari beginning with -", values: { full_name: "-अनन्या" }, cell: 1, text: "\"'-अनन्या\"" },
    { name: "a course beginning with =", values: { course: "=1" }, cell: 2, text: "\"'=1\"" },
    { name: "a date that is no ISO date", values: { admission_date: "=cmd" }, cell: 7, text: "\"'=cmd\"" },
    { name: "a name with = inside", values: { full_name: "A=B" }, cell: 1, text: '"A=B"' },
  ])("a cell a spreadsheet would evaluate gets a leading ': $name", ({ values, cell, text }) => {
    // Split on the commas between fields: none of these values hold a comma.
    expect(line(values).split('","')[cell].replace(/^"?/, '"').replace(/"?$/, '"')).toBe(text);
  });

  test.each([
    { cell: { text: "=1" }, text: "'=1" },
    { cell: { text: "+1" }, text: "'+1" },
    { cell: { text: "-1" }, text: "'-1" },
    { cell: { text: "@A1" }, text: "'@A1" },
    { cell: { text: "\tx" }, text: "'\tx" },
    { cell: { text: "\rx" }, text: "'\rx" },
    { cell: { text: " =1" }, text: " =1" },
    { cell: { text: "" }, text: "" },
    { cell: { number: -500 }, text: "-500" },
    { cell: { number: 4500.5 }, text: "4500.5" },
  ])("the cell rule: $cell gives $text", ({ cell, text }) => {
    expect(csvCellText(cell)).toBe(text);
  });

  test("the header first, one line per row in the rows' order, no line feed at the end, no byte-order mark", () => {
    const rows = [row({ id: 12, full_name: "Newest" }), row({ id: 3, full_name: "Oldest" })];
    const text = buildDirectoryCsv(rows);
    const lines = text.split("\n");
    expect(lines[0]).toBe(header);
    expect(lines.map((entry) => entry.split(",")[0])).toEqual(["ID", '"STU-012"', '"STU-003"']);
    expect(text.endsWith("\n")).toBe(false);
    const bytes = directoryCsvBytes(rows);
    expect([...bytes.slice(0, 3)]).toEqual([...new TextEncoder().encode("ID,")]);
    expect(new TextDecoder().decode(bytes)).toBe(text);
  });

  test("texts are written as UTF-8", () => {
    const bytes = Buffer.from(directoryCsvBytes([row({ id: 1, full_name: "अ₹" })]));
    expect(bytes.includes(Buffer.from([0x22, 0xe0, 0xa4, 0x85, 0xe2, 0x82, 0xb9, 0x22]))).toBe(true);
  });

  // The file as one text of every line, each date formatted on its own: the bytes written part
  // by part must be exactly these.
  const wholeText = (rows: readonly DirectoryRow[]) =>
    new TextEncoder().encode([csvHeader.join(","), ...rows.map((entry) => directoryCsvLine(entry, formatIsoDate))].join("\n"));

  // Rows across several parts, some far longer than the first part's, in one-, two-, three- and
  // four-byte letters, with dates repeated, missing, invalid and in other forms.
  const names = ["Asha", "अनन्या शर्मा", "Ravi 😀 Kumar", 'Rao, "AR"', "=1+2", "x".repeat(3000), "ন".repeat(700)];
  const dates = ["2024-03-05", "2024-03-05", "", "2023-12-31", "2024-02-30", "2024-04-01T10:00:00Z", "soon"];
  const manyRows = (count: number) =>
    Array.from({ length: count }, (_, index) =>
      row({
        id: index + 1,
        full_name: index < 600 ? `Student ${index}` : names[index % names.length],
        course: index % 5 === 0 ? "" : `Course ${index % 12}`,
        contact_number: index % 9 === 0 ? "+91 98765 43210" : "98765 43210",
        total_fee: index % 4 === 0 ? 12000.5 : 9000,
        paid_amount: index % 3 === 0 ? 4499.25 : 0,
        admission_date: dates[index % dates.length],
      }),
    );

  test.each([0, 1, 511, 512, 513, 2500])("%i rows: the same bytes as the whole file written at once", (count) => {
    const rows = manyRows(count);
    expect(Buffer.from(directoryCsvBytes(rows)).equals(Buffer.from(wholeText(rows)))).toBe(true);
  });
});
