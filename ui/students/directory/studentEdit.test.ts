import { describe, expect, it } from "vitest";
import { editedTotalFee, studentEditValues } from "./studentEdit";

describe("studentEditValues", () => {
  it("keeps every text as typed, reads the fee as a number and ends with the id", () => {
    const values = studentEditValues({
      id: 12,
      paid_amount: 0,
      payment_count: 0,
      full_name: " Tovan ",
      guardian_name: "Arel",
      dob: "2004-05-06",
      gender: "",
      contact_number: "98765",
      whatsapp: "",
      address: "12 Mill Road",
      education: null,
      prev_course: "None",
      medium: "English",
      category: "OBC",
      bpl: "Yes",
      disability: "No",
      course: "Tally",
      batch_time: "10:00 AM - 11:00 AM",
      admission_date: "2026-01-02",
      total_fee: "4500",
      photo: "data:image/jpeg;base64,AAAA",
      sync_status: "synced",
    });
    expect(values).toEqual([
      " Tovan ",
      "Arel",
      "2004-05-06",
      "",
      "98765",
      "",
      "12 Mill Road",
      null,
      "None",
      "English",
      "OBC",
      "Yes",
      "No",
      "Tally",
      "10:00 AM - 11:00 AM",
      "2026-01-02",
      4500,
      "data:image/jpeg;base64,AAAA",
      12,
    ]);
  });

  it("sends no photo when none was picked, so the stored one stays", () => {
    const values = studentEditValues({ id: 4, paid_amount: 0, payment_count: 0, has_photo: 1, full_name: "A" });
    expect(values[17]).toBeNull();
    expect(values[18]).toBe(4);
  });

  it.each([
    { typed: "", fee: 0 },
    { typed: null, fee: 0 },
    { typed: "0", fee: 0 },
    { typed: "7200", fee: 7200 },
    { typed: 7200.5, fee: 7200.5 },
    { typed: "-50", fee: -50 },
  ])("a fee field holding $typed saves $fee", ({ typed, fee }) => {
    expect(editedTotalFee(typed)).toBe(fee);
  });
});
