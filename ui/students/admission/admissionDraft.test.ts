import { describe, expect, it } from "vitest";
import { chooseCourse, emptyAdmissionDraft, enrolmentValues, feeText, readFee } from "./admissionDraft";
import type { CourseChoice } from "./admissionData";

const courses: CourseChoice[] = [
  { title: "Advanced Excel", fees: 4500 },
  { title: "Tally Prime", fees: 6200.5 },
];

describe("the admission draft", () => {
  it("starts on the first course with its fee, the fourth slot and the given day", () => {
    const draft = emptyAdmissionDraft(courses, "2026-12-16");
    expect(draft).toMatchObject({
      course: "Advanced Excel",
      total_fee: "4500",
      batch_time: "10:00 AM - 11:00 AM",
      admission_date: "2026-12-16",
      gender: "Male",
      medium: "Hindi",
      category: "General",
      bpl: "No",
      disability: "No",
      photo: "",
      dob: "",
    });
    expect(emptyAdmissionDraft([], "2026-12-16")).toMatchObject({ course: "", total_fee: "" });
  });

  it.each([
    { chosen: "Tally Prime", fee: "6200.5" },
    { chosen: "Advanced Excel", fee: "4500" },
    { chosen: "", fee: "" },
  ])("choosing '$chosen' sets the fee to '$fee'", ({ chosen, fee }) => {
    const typed = { ...emptyAdmissionDraft(courses, "2026-12-16"), total_fee: "999" };
    expect(chooseCourse(typed, chosen, courses)).toMatchObject({ course: chosen, total_fee: fee });
  });
});

describe("enrolmentValues", () => {
  const filled = {
    ...emptyAdmissionDraft(courses, "2026-12-16"),
    full_name: "  Tovan Brelik ",
    guardian_name: " Arel Brelik",
    dob: "2004-05-06",
    contact_number: " 9876543210 ",
    address: " 12 Mill Road ",
    education: " 12th ",
    prev_course: "  ",
    total_fee: "4500",
  };

  it("trims the texts and keeps the choices", () => {
    expect(enrolmentValues(filled)).toEqual([
      "Tovan Brelik",
      "Arel Brelik",
      "2004-05-06",
      "Male",
      "9876543210",
      "9876543210",
      "12 Mill Road",
      "12th",
      "",
      "Hindi",
      "General",
      "No",
      "No",
      "Advanced Excel",
      "10:00 AM - 11:00 AM",
      "2026-12-16",
      4500,
      "",
    ]);
  });

  it.each([
    { whatsapp: "", stored: "9876543210" },
    { whatsapp: "   ", stored: "9876543210" },
    { whatsapp: " 9000000001 ", stored: "9000000001" },
  ])("WhatsApp '$whatsapp' stores $stored", ({ whatsapp, stored }) => {
    expect(enrolmentValues({ ...filled, whatsapp })[5]).toBe(stored);
  });
});

describe("fee texts", () => {
  it.each([
    { fees: 4500, text: "4500" },
    { fees: 4500.5, text: "4500.5" },
    { fees: 0, text: "0" },
    { fees: null, text: "" },
  ])("$fees shows as '$text'", ({ fees, text }) => {
    expect(feeText(fees)).toBe(text);
  });

  it.each([
    { text: "4500", fee: 4500 },
    { text: "0", fee: 0 },
    { text: "", fee: 0 },
    { text: "abc", fee: 0 },
  ])("'$text' is stored as $fee", ({ text, fee }) => {
    expect(readFee(text)).toBe(fee);
  });
});
