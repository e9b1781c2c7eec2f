import { describe, expect, it } from "vitest";
import { draftAfterSave, typedSinceSave } from "./draftAfterSave";

type Voucher = { amount: string; category: string; date: string; remarks: string };

const fresh: Voucher = { amount: "", category: "Rent", date: "2026-12-17", remarks: "" };
const saved: Voucher = { amount: "500", category: "Electricity", date: "2026-12-01", remarks: "Bill" };

describe("draftAfterSave", () => {
  it.each<[string, Partial<Voucher>, Voucher]>([
    ["nothing touched during the save: every field starts afresh", {}, fresh],
    ["an amount typed during the save stays", { amount: "750" }, { ...fresh, amount: "750" }],
    ["a category chosen during the save stays", { category: "Salary" }, { ...fresh, category: "Salary" }],
    ["a field emptied during the save stays empty", { remarks: "" }, fresh],
    [
      "the next entry typed whole stays whole",
      { amount: "20", category: "Misc", date: "2026-12-02", remarks: "Tea" },
      { amount: "20", category: "Misc", date: "2026-12-02", remarks: "Tea" },
    ],
    ["a value typed back to the saved one counts as the saved one", { amount: "5" }, { ...fresh, amount: "5" }],
  ])("%s", (_, typed, expected) => {
    const current = { ...saved, ...typed };
    expect(draftAfterSave(current, saved, fresh)).toEqual(expected);
  });

  it("answers the same object when nothing needs clearing", () => {
    const current = { ...fresh, amount: "9" };
    expect(draftAfterSave(current, { ...fresh, amount: "1" }, fresh)).toBe(current);
  });

  it("compares values as they are, not as text", () => {
    type Marks = { studentId: string; photo: string | null };
    const photo = "data:image/png;base64,AAAA";
    expect(draftAfterSave<Marks>({ studentId: "4", photo }, { studentId: "4", photo }, { studentId: "", photo: null })).toEqual({ studentId: "", photo: null });
    expect(draftAfterSave<Marks>({ studentId: "4", photo: null }, { studentId: "4", photo }, { studentId: "", photo: null })).toEqual({ studentId: "", photo: null });
  });
});

describe("typedSinceSave", () => {
  it("tells a form left as saved from one worked on", () => {
    expect(typedSinceSave({ ...saved }, saved)).toBe(false);
    expect(typedSinceSave({ ...saved, remarks: "Bill 2" }, saved)).toBe(true);
  });
});
