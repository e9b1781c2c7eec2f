import { describe, expect, it } from "vitest";
import { readSheetStudent } from "./attendanceData";

describe("a sheet's student as read", () => {
  it.each([
    { whatsapp: "9811122233", contact_number: "9000000000", phone: "9811122233" },
    { whatsapp: "", contact_number: "9000000000", phone: "9000000000" },
    { whatsapp: null, contact_number: "9000000000", phone: "9000000000" },
    { whatsapp: null, contact_number: null, phone: "" },
    { whatsapp: 9811122233, contact_number: null, phone: "9811122233" },
  ])("whatsapp $whatsapp and contact $contact_number show $phone", ({ whatsapp, contact_number, phone }) => {
    expect(readSheetStudent({ id: 5, full_name: "Priyanka Sharma", contact_number, whatsapp }).phone).toBe(phone);
  });

  it("reads an id stored as text as the number its marks are kept under, and a missing name as empty", () => {
    expect(readSheetStudent({ id: "17", full_name: null, contact_number: "9000000000", whatsapp: null })).toEqual({
      id: 17,
      full_name: "",
      contact_number: "9000000000",
      whatsapp: null,
      phone: "9000000000",
    });
  });
});
