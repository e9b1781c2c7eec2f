import { firstRunAdmin } from "../../shared/accounts";
import type { AccountDraft, AccountListRow } from "../../shared/accounts";
import { textLimits, type FieldRules } from "../../shared/fieldChecks";
import { containsFolded } from "../../shared/values";

export const privilegeSuffix = " Privilege Level";
export const defaultAccountRole = "Teacher";

export const emptyAccountDraft: AccountDraft = { username: "", password: "", staff_name: "", role: defaultAccountRole };

// What each field of the form takes, for the field and for the save.
export const accountFieldRules = {
  staff_name: { fieldName: "System Operator Profile Name", maxLength: textLimits.name },
  username: { fieldName: "Username Tag", maxLength: textLimits.shortText },
  password: { fieldName: "Pass Token", maxLength: textLimits.shortText },
} as const satisfies FieldRules<AccountDraft>;

export const lastAdminRefusal =
  "⛔ At least one account must keep the role Admin: this change would leave nobody able to manage accounts and backups.";

// The values a save writes: the user name trimmed and lower-cased, the password and the staff
// name trimmed. Null when one of the three is empty after trimming (nothing is saved then).
export function normalisedAccountDraft(draft: AccountDraft): AccountDraft | null {
  const username = draft.username.trim().toLowerCase();
  const password = draft.password.trim();
  const staff_name = draft.staff_name.trim();
  if (username === "" || password === "" || staff_name === "") return null;
  return { username, password, staff_name, role: draft.role };
}

// The administrator's own account, which is never revoked.
export function isRootAccount(username: unknown): boolean {
  return String(username ?? "").toLowerCase() === firstRunAdmin.username;
}

function otherAdminExists(accounts: readonly AccountListRow[], isSame: (account: AccountListRow) => boolean): boolean {
  return accounts.some((account) => account.role === "Admin" && !isSame(account));
}

// Whether saving the draft would take the role "Admin" from the last account holding it.
export function saveLeavesNoAdmin(accounts: readonly AccountListRow[], draft: AccountDraft): boolean {
  if (draft.role === "Admin") return false;
  const current = accounts.find((account) => account.username === draft.username);
  if (!current || current.role !== "Admin") return false;
  return !otherAdminExists(accounts, (account) => account.username === draft.username);
}

// Whether revoking the account would leave no account with the role "Admin".
export function revokeLeavesNoAdmin(accounts: readonly AccountListRow[], target: AccountListRow): boolean {
  return target.role === "Admin" && !otherAdminExists(accounts, (account) => account.id === target.id);
}

export function filterAccounts(accounts: readonly AccountListRow[], search: string): AccountListRow[] {
  return accounts.filter((account) => containsFolded(account.username, search) || containsFolded(account.staff_name, search));
}

const roleColours: Record<string, { background: string; color: string }> = {
  Admin: { background: "#fee2e2", color: "#b91c1c" },
  Teacher: { background: "#e0f2fe", color: "#0369a1" },
};
const otherRoleColours = { background: "#f1f5f9", color: "#475569" };

export function roleBadgeColours(role: unknown): { background: string; color: string } {
  return roleColours[String(role ?? "")] ?? otherRoleColours;
}
