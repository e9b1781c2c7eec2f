import { describe, expect, test } from "vitest";
import type { AccountListRow } from "../../shared/accounts";
import {
  filterAccounts,
  isRootAccount,
  normalisedAccountDraft,
  revokeLeavesNoAdmin,
  roleBadgeColours,
  saveLeavesNoAdmin,
} from "./accountRules";

const admin: AccountListRow = { id: 1, username: "admin", staff_name: "System Director", role: "Admin" };
const ravi: AccountListRow = { id: 2, username: "ravi", staff_name: "Ravi Kumar", role: "Teacher" };
const meera: AccountListRow = { id: 3, username: "meera", staff_name: "Meera Shah", role: "Admin" };

describe("normalisedAccountDraft", () => {
  test.each([
    [{ username: "  Bob ", password: " pw ", staff_name: " Bob B ", role: "Teacher" }, { username: "bob", password: "pw", staff_name: "Bob B", role: "Teacher" }],
    [{ username: "bob", password: "   ", staff_name: "Bob", role: "Teacher" }, null],
    [{ username: " ", password: "pw", staff_name: "Bob", role: "Teacher" }, null],
    [{ username: "bob", password: "pw", staff_name: "\t", role: "Teacher" }, null],
  ])("%j gives %j", (draft, expected) => {
    expect(normalisedAccountDraft(draft)).toEqual(expected);
  });
});

describe("the last Admin", () => {
  const draft = (username: string, role: string) => ({ username, password: "x", staff_name: "X", role });
  test.each([
    ["demoting the only Admin", [admin, ravi], draft("admin", "Teacher"), true],
    ["demoting one of two Admins", [admin, ravi, meera], draft("admin", "Teacher"), false],
    ["saving the only Admin as Admin", [admin, ravi], draft("admin", "Admin"), false],
    ["changing a Teacher", [admin, ravi], draft("ravi", "Accountant"), false],
    ["a new account", [admin], draft("new", "Teacher"), false],
    ["a table that has no Admin already", [ravi], draft("ravi", "Receptionist"), false],
  ])("save: %s", (_, accounts, change, refused) => {
    expect(saveLeavesNoAdmin(accounts, change)).toBe(refused);
  });

  test.each([
    ["the only Admin", [admin, meera].slice(1), meera, true],
    ["one of two Admins", [admin, meera], meera, false],
    ["a Teacher", [admin, ravi], ravi, false],
  ])("revoke: %s", (_, accounts, target, refused) => {
    expect(revokeLeavesNoAdmin(accounts, target)).toBe(refused);
  });
});

test.each([
  ["admin", true],
  ["ADMIN", true],
  ["admin2", false],
  [null, false],
])("isRootAccount(%j) is %j", (username, root) => {
  expect(isRootAccount(username)).toBe(root);
});

test("search looks at user name and staff name in lower case, keeping the order", () => {
  expect(filterAccounts([admin, ravi, meera], "KUMAR")).toEqual([ravi]);
  expect(filterAccounts([admin, ravi, meera], "e")).toEqual([admin, meera]);
  expect(filterAccounts([admin, ravi, meera], "")).toEqual([admin, ravi, meera]);
});

test.each([
  ["Admin", "#b91c1c"],
  ["Teacher", "#0369a1"],
  ["Accountant", "#475569"],
  ["admin", "#475569"],
  ["", "#475569"],
])("role %j is drawn in %s", (role, color) => {
  expect(roleBadgeColours(role).color).toBe(color);
});
