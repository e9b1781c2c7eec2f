import { describe, expect, test } from "vitest";
import { studentSyncBody, withoutEndpointAddress } from "./studentSyncRecord";

describe("the body of one post", () => {
  test.each([
    {
      name: "a whole row",
      row: { id: 7, full_name: "Asha Rao", contact_number: "98765 43210", course: "Tally", total_fee: 4500 },
      body: '{"id":7,"fullName":"Asha Rao","phone":"98765 43210","course":"Tally","fee":4500}',
    },
    {
      name: "empty columns are null, keys kept in order",
      row: { id: 3, full_name: null, contact_number: null, course: null, total_fee: null },
      body: '{"id":3,"fullName":null,"phone":null,"course":null,"fee":null}',
    },
    {
      name: "missing columns are null too",
      row: { id: 4 },
      body: '{"id":4,"fullName":null,"phone":null,"course":null,"fee":null}',
    },
    {
      name: "a fee with paise and texts needing escapes",
      row: { id: 12, full_name: 'Ravi "RK" Kumar\n', contact_number: "+91-98765", course: "C++ & DSA", total_fee: 4500.5 },
      body: '{"id":12,"fullName":"Ravi \\"RK\\" Kumar\\n","phone":"+91-98765","course":"C++ & DSA","fee":4500.5}',
    },
    {
      name: "an older database's types: a numeric phone, a fee kept as text",
      row: { id: 5, full_name: "Meena", contact_number: 9876543210, course: "", total_fee: "12000" },
      body: '{"id":5,"fullName":"Meena","phone":"9876543210","course":"","fee":12000}',
    },
    {
      name: "a fee that is no number is null, not zero",
      row: { id: 6, full_name: "Zoya", contact_number: "1", course: "Web", total_fee: "n/a" },
      body: '{"id":6,"fullName":"Zoya","phone":"1","course":"Web","fee":null}',
    },
  ])("$name", ({ row, body }) => {
    expect(studentSyncBody(row)).toBe(body);
  });
});

test.each([
  ["Load failed", "Load failed"],
  ["Could not connect to https://sync.example.org:8443/hook?key=s3cret", "Could not connect to the sync endpoint"],
  ["TLS error talking to sync.example.org:8443", "TLS error talking to the sync endpoint"],
])("a failure's text never names the endpoint: %s", (text, cleaned) => {
  expect(withoutEndpointAddress(text, "https://sync.example.org:8443/hook?key=s3cret")).toBe(cleaned);
});
