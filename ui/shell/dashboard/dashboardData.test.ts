import { expect, test } from "vitest";
import { birthdaysOn } from "./dashboardData";
import type { BirthdayStudent } from "./dashboardData";

const students: BirthdayStudent[] = [
  { id: 1, full_name: "Asha", dob: "2004-03-14" },
  { id: 2, full_name: "Bilal", dob: "1999-03-14" },
  { id: 3, full_name: "Chitra", dob: "2004-03-15" },
  { id: 4, full_name: "Dev", dob: "" },
  { id: 5, full_name: "Esha", dob: null },
  { id: 6, full_name: "Farid", dob: "14-03-2004" },
  { id: 7, full_name: "Gita", dob: "2000-02-29" },
];

test.each([
  ["2026-03-14T08:00:00.000Z", [1, 2]],
  // 00:30 on 15 March in India is still 14 March in UTC.
  ["2026-03-14T19:00:00.000Z", [1, 2]],
  ["2026-03-15T00:00:00.000Z", [3]],
  ["2027-02-28T12:00:00.000Z", []],
  ["2028-02-29T12:00:00.000Z", [7]],
  ["2026-01-01T12:00:00.000Z", []],
])("at %s the birthdays are %j", (moment, ids) => {
  expect(birthdaysOn(students, new Date(moment)).map((student) => student.id)).toEqual(ids);
});
