import { describe, expect, it } from "vitest";
import {
  buildDirectoryRows,
  courseFilterEntries,
  createDirectoryFilter,
  directorySearchIndex,
  filterDirectoryRows,
  filterSearchIndex,
  isFullyPaid,
  matchesDirectoryFilters,
  rowBalance,
  settleCourseFilter,
  type DirectoryFilters,
  type DirectoryRow,
} from "./directoryRows";

function row(fields: Partial<DirectoryRow> & { id: number }): DirectoryRow {
  return { paid_amount: 0, payment_count: 0, ...fields };
}

describe("buildDirectoryRows", () => {
  it("sums each student's payments and counts them, keeping the students' order", () => {
    const students = [{ id: 3, full_name: "C" }, { id: 2, full_name: "B" }, { id: 1, full_name: "A" }];
    const payments = [
      { student_id: 1, amount: 500 },
      { student_id: 3, amount: 1200.5 },
      { student_id: 1, amount: "250" },
      { student_id: 1, amount: "not a number" },
      { student_id: null, amount: 999 },
      { student_id: 42, amount: 100 },
    ];
    const rows = buildDirectoryRows(students, payments);
    expect(rows.map((r) => [r.id, r.paid_amount, r.payment_count])).toEqual([
      [3, 1200.5, 1],
      [2, 0, 0],
      [1, 750, 3],
    ]);
    expect(rows[0].full_name).toBe("C");
  });

  it("gives every student 0 paid when there are no payments", () => {
    expect(buildDirectoryRows([{ id: 7 }], [])).toEqual([{ id: 7, paid_amount: 0, payment_count: 0 }]);
  });
});

describe("balance and fee state", () => {
  it.each([
    { total_fee: 5000, paid_amount: 0, balance: 5000, paid: false },
    { total_fee: 5000, paid_amount: 4999, balance: 1, paid: false },
    { total_fee: 5000, paid_amount: 5000, balance: 0, paid: true },
    { total_fee: 5000, paid_amount: 6000, balance: -1000, paid: true },
    { total_fee: 0, paid_amount: 0, balance: 0, paid: true },
    { total_fee: null, paid_amount: 0, balance: 0, paid: true },
    { total_fee: "", paid_amount: 0, balance: 0, paid: true },
    { total_fee: "abc", paid_amount: 0, balance: 0, paid: true },
    { total_fee: "3000", paid_amount: 1000, balance: 2000, paid: false },
    // Summed REAL payments drift below a paisa: the student is paid, not owing ₹0.
    { total_fee: 0.3, paid_amount: 0.1 + 0.2, balance: 0, paid: true },
    { total_fee: 6000.2, paid_amount: 6000, balance: 0.2, paid: false },
  ])("fee $total_fee paid $paid_amount owes $balance", ({ total_fee, paid_amount, balance, paid }) => {
    const subject = row({ id: 1, total_fee, paid_amount });
    expect(rowBalance(subject)).toBe(balance);
    expect(isFullyPaid(subject)).toBe(paid);
  });
});

describe("matchesDirectoryFilters", () => {
  const asha = row({ id: 1, full_name: "Asha Verma", contact_number: "9876543210", course: "tally prime", total_fee: 4000, paid_amount: 4000 });
  const ravi = row({ id: 2, full_name: "Ravi Kant", contact_number: "91234 56789", course: "Python Basics", total_fee: 6000, paid_amount: 1000 });
  const blank = row({ id: 3, full_name: null, contact_number: null, course: null, total_fee: 100 });
  const all: DirectoryFilters = { search: "", course: "All", feeState: "All" };

  it.each([
    { name: "empty search matches everyone", filters: all, shown: [1, 2, 3] },
    { name: "capitals find small letters in names", filters: { ...all, search: "ASHA" }, shown: [1] },
    { name: "capitals find small letters in courses", filters: { ...all, search: "TALLY" }, shown: [1] },
    { name: "course text in any case", filters: { ...all, search: "python" }, shown: [2] },
    { name: "phone digits as typed", filters: { ...all, search: "98765" }, shown: [1] },
    { name: "phone with its blank", filters: { ...all, search: "4 56" }, shown: [2] },
    { name: "leading blank is kept", filters: { ...all, search: " kant" }, shown: [2] },
    { name: "leading blank with no such value", filters: { ...all, search: " asha" }, shown: [] },
    { name: "course filter is exact", filters: { ...all, course: "Python Basics" }, shown: [2] },
    { name: "course filter is case-sensitive", filters: { ...all, course: "python basics" }, shown: [] },
    { name: "fully paid only", filters: { ...all, feeState: "Paid" }, shown: [1] },
    { name: "dues only", filters: { ...all, feeState: "Pending" }, shown: [2, 3] },
    { name: "all three together", filters: { search: "a", course: "Python Basics", feeState: "Pending" }, shown: [2] },
    { name: "all three, one failing", filters: { search: "a", course: "Python Basics", feeState: "Paid" }, shown: [] },
  ] as { name: string; filters: DirectoryFilters; shown: number[] }[])("$name", ({ filters, shown }) => {
    expect(filterDirectoryRows([asha, ravi, blank], filters).map((r) => r.id)).toEqual(shown);
    expect([asha, ravi, blank].filter((r) => matchesDirectoryFilters(r, filters)).length).toBe(shown.length);
  });
});

describe("the search index built once per load", () => {
  const rows = [
    row({ id: 1, full_name: "ÇAĞLA Ünal", contact_number: "98765 43210", course: "Tally Prime", total_fee: 4000, paid_amount: 4000 }),
    row({ id: 2, full_name: "सुनीता देवी", contact_number: "9123456789", course: "DCA", total_fee: "6000", paid_amount: 5999.99 }),
    row({ id: 3, full_name: "MOHAN DAS", contact_number: null, course: "PGDCA", total_fee: null }),
  ];
  const index = directorySearchIndex(rows);
  const all: DirectoryFilters = { search: "", course: "All", feeState: "All" };

  it("keys each row's name and course in lower case and its phone as stored", () => {
    expect(index.map(({ nameKey, phone, courseKey, course, fullyPaid }) => ({ nameKey, phone, courseKey, course, fullyPaid }))).toEqual([
      { nameKey: "çağla ünal", phone: "98765 43210", courseKey: "tally prime", course: "Tally Prime", fullyPaid: true },
      { nameKey: "सुनीता देवी", phone: "9123456789", courseKey: "dca", course: "DCA", fullyPaid: false },
      { nameKey: "mohan das", phone: "", courseKey: "pgdca", course: "PGDCA", fullyPaid: true },
    ]);
  });

  // The keystrokes of one search, each against the same index, as the view types them.
  it.each([
    { search: "M", shown: [1, 3] },
    { search: "MO", shown: [3] },
    { search: "Ç", shown: [1] },
    { search: "देवी", shown: [2] },
    { search: "DCA", shown: [2, 3] },
    { search: "5 4", shown: [1] },
    { search: "", shown: [1, 2, 3] },
  ])("the search $search shows $shown, the same as the rows filtered one by one", ({ search, shown }) => {
    const filters = { ...all, search };
    expect(filterSearchIndex(index, filters).map((r) => r.id)).toEqual(shown);
    expect(rows.filter((r) => matchesDirectoryFilters(r, filters)).map((r) => r.id)).toEqual(shown);
  });

  it("hands back the loaded rows themselves", () => {
    expect(filterSearchIndex(index, { ...all, feeState: "Pending" })).toEqual([rows[1]]);
    expect(filterSearchIndex(index, { ...all, feeState: "Pending" })[0]).toBe(rows[1]);
  });
});

describe("the filter that reuses what earlier keystrokes found", () => {
  const rows = [
    row({ id: 6, full_name: "Asha Verma", contact_number: "9876543210", course: "Tally Prime", total_fee: 4000, paid_amount: 4000 }),
    row({ id: 5, full_name: "ÇAĞLA Ünal", contact_number: "9123400000", course: "DCA", total_fee: 6000, paid_amount: 100 }),
    row({ id: 4, full_name: "Rashid Khan", contact_number: "9912345678", course: "Tally Prime", total_fee: 5000, paid_amount: 0 }),
    row({ id: 3, full_name: "সুমিতা দাস", contact_number: "8123456789", course: "Web Design", total_fee: 3000, paid_amount: 3000 }),
    row({ id: 2, full_name: "Ashok Iyer", contact_number: null, course: null, total_fee: 2000, paid_amount: 500 }),
    row({ id: 1, full_name: "Vikram Nair", contact_number: "9000000001", course: "DCA", total_fee: null }),
  ];
  const all: DirectoryFilters = { search: "", course: "All", feeState: "All" };

  // Each step as the toolbar hands it over: typing on, Backspace back to a search met before, a
  // text that does not extend the last one, a filter changed under a search, the box emptied.
  const steps: DirectoryFilters[] = [
    { ...all, search: "a" },
    { ...all, search: "as" },
    { ...all, search: "ash" },
    { ...all, search: "as" },
    { ...all, search: "a" },
    { ...all, search: "sh" },
    { ...all, search: "sh", feeState: "Pending" },
    { ...all, search: "sha", feeState: "Pending" },
    { ...all, search: "sha" },
    { ...all, search: "sha", course: "Tally Prime" },
    { ...all, search: "", course: "Tally Prime" },
    { ...all, search: "Ç" },
    { ...all, search: "çağ" },
    { ...all, search: "ÇAĞLA " },
    { ...all, search: "দা" },
    { ...all, search: "9" },
    { ...all, search: "91" },
    { ...all, search: "912" },
    { ...all, search: "91" },
    { ...all, search: "1" },
    { ...all, search: "DCA", feeState: "Paid" },
    all,
  ];

  it("finds at every step the rows the whole index gives, in their order", () => {
    const index = directorySearchIndex(rows);
    const filter = createDirectoryFilter(index);
    const found = steps.map((filters) => filter(filters).map((r) => r.id));
    expect(found).toEqual(steps.map((filters) => filterSearchIndex(index, filters).map((r) => r.id)));
    // The table above really moves through narrower and wider results.
    expect(found.slice(0, 6)).toEqual([[6, 5, 4, 2, 1], [6, 4, 2], [6, 4, 2], [6, 4, 2], [6, 5, 4, 2, 1], [6, 4, 2]]);
    expect(found[14]).toEqual([3]);
    expect(found[17]).toEqual([5, 4]);
  });

  it("hands back the same rows for a search met a moment ago, and looks only among the rows a shorter one found", () => {
    const index = directorySearchIndex(rows);
    const consulted: number[] = [];
    // Each entry tells when the filter reads its name.
    const watched = index.map((entry) => ({
      ...entry,
      get nameKey() {
        consulted.push(entry.row.id);
        return entry.nameKey;
      },
    }));
    const filter = createDirectoryFilter(watched);
    const first = filter({ ...all, search: "a" });
    expect(consulted).toEqual([6, 5, 4, 3, 2, 1]);
    consulted.length = 0;
    expect(filter({ ...all, search: "ash" }).map((r) => r.id)).toEqual([6, 4, 2]);
    consulted.length = 0;
    expect(filter({ ...all, search: "ashi" }).map((r) => r.id)).toEqual([4]);
    expect(consulted).toEqual([6, 4, 2]);
    consulted.length = 0;
    expect(filter({ ...all, search: "a" })).toBe(first);
    expect(consulted).toEqual([]);
    // Another course is no narrowing of the search alone: the whole index again.
    filter({ ...all, search: "ashi", course: "DCA" });
    expect(consulted).toEqual([6, 5, 4, 3, 2, 1]);
  });

  it("forgets the oldest results beyond the sixteen latest and finds them again", () => {
    const index = directorySearchIndex(rows);
    const filter = createDirectoryFilter(index);
    const first = filter({ ...all, search: "v" });
    for (let step = 0; step < 16; step += 1) filter({ ...all, search: `#${step}` });
    const again = filter({ ...all, search: "v" });
    expect(again).not.toBe(first);
    expect(again.map((r) => r.id)).toEqual([6, 1]);
  });
});

describe("course filter entries", () => {
  const rows = [
    row({ id: 5, course: "Tally" }),
    row({ id: 4, course: "" }),
    row({ id: 3, course: "DCA" }),
    row({ id: 2, course: "Tally" }),
    row({ id: 1, course: null }),
  ];

  it("lists each non-empty course once, in order of first appearance", () => {
    expect(courseFilterEntries(rows)).toEqual(["Tally", "DCA"]);
  });

  it.each([
    { chosen: "All", settled: "All" },
    { chosen: "DCA", settled: "DCA" },
    { chosen: "Deleted Course", settled: "All" },
    { chosen: "tally", settled: "All" },
  ])("a filter on $chosen settles on $settled", ({ chosen, settled }) => {
    expect(settleCourseFilter(chosen, rows)).toBe(settled);
  });
});
