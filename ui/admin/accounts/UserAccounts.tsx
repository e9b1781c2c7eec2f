import { useCallback, useMemo, useState } from "react";
import { showMessage, type DatabaseHandle } from "../../host";
import {
  deleteAccountRow,
  seedFirstRunAdmin,
  selectAccountList,
  upsertAccountRow,
  type AccountDraft,
  type AccountListRow,
} from "../../shared/accounts";
import { confirmThenRun } from "../../shared/confirmThenRun";
import { withDatabase } from "../../shared/database";
import { firstFieldRefusal } from "../../shared/fieldChecks";
import { ListToolbar, Panel, RegisterLayout, SearchInput } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useEntryDraft } from "../../shared/useEntryDraft";
import { useRemovalFocus } from "../../shared/workFocus";
import { useViewData } from "../../shared/useViewData";
import { initialAdminPasswordHash } from "../../shared/pageSettings";
import { ensureErpUsersTable } from "../../shared/tables/erpUsers";
import {
  emptyAccountDraft,
  filterAccounts,
  isRootAccount,
  lastAdminRefusal,
  normalisedAccountDraft,
  revokeLeavesNoAdmin,
  saveLeavesNoAdmin,
  accountFieldRules,
} from "./accountRules";
import { UserAccountsForm } from "./UserAccountsForm";
import { UserAccountsTable } from "./UserAccountsTable";

const savedClearMs = 3000;
const rootLockMessage = "⛔ Core Security Blockade: The primary database root account configuration cannot be dropped.";

// An empty table gets the first administrator, the same account sign-in would create.
async function loadAccounts(db: DatabaseHandle): Promise<AccountListRow[]> {
  await ensureErpUsersTable(db);
  const accounts = await selectAccountList(db);
  if (accounts.length > 0) return accounts;
  if (!(await seedFirstRunAdmin(db, initialAdminPasswordHash))) return accounts;
  return selectAccountList(db);
}

function reportLoadFailure(error: unknown) {
  console.error("Authentication security table startup fault:", error);
}

// The view "System Users": the sign-in accounts, created or replaced by user name and revoked.
export function UserAccounts() {
  const removal = useRemovalFocus();
  const entry = useEntryDraft<AccountDraft>(() => emptyAccountDraft);
  const { draft, setDraft } = entry;
  const [search, setSearch] = useState("");
  const status = useStatusBanner();
  const { show: showStatus, clear: clearStatus } = status;
  const saving = useBusyAction();
  const accounts = useViewData(loadAccounts, [], reportLoadFailure);

  const saveAccount = () =>
    saving.run(async () => {
      const refusal = firstFieldRefusal(accountFieldRules, draft);
      if (refusal !== "") {
        showStatus("error", `❌ ${refusal}`);
        return;
      }
      const account = normalisedAccountDraft(draft);
      if (!account) return;
      clearStatus();
      if (saveLeavesNoAdmin(accounts.data, account)) {
        showStatus("error", lastAdminRefusal);
        return;
      }
      try {
        if (!(await withDatabase((db) => upsertAccountRow(db, account)))) {
          showStatus("error", lastAdminRefusal);
          return;
        }
        showStatus("success", "✅ User credential profile synchronized successfully!", savedClearMs);
        entry.saved(draft);
        void accounts.reload();
      } catch (error) {
        console.error("Account save failed:", error);
        showStatus("error", "❌ Username duplicate token matching conflict encountered.");
      }
    });

  // The list's props stay the same from one keystroke in the form to the next, so the list is
  // not drawn again while the clerk types.
  const { data: accountRows, reload: reloadList } = accounts;
  const revokeAccount = useCallback(
    async (account: AccountListRow) => {
      if (isRootAccount(account.username)) {
        showMessage(rootLockMessage);
        return;
      }
      if (revokeLeavesNoAdmin(accountRows, account)) {
        showMessage(lastAdminRefusal);
        return;
      }
      let refused = false;
      const place = removal.starting();
      const ran = await confirmThenRun({
        question: `Are you absolutely sure you want to permanently revoke application access credentials for key terminal [${account.username}]?`,
        action: async () => {
          refused = !(await withDatabase((db) => deleteAccountRow(db, account.id)));
        },
        failureMessage: "Security credential change request dropped.",
      });
      // The statement refused a row that changed since the list was read: it became "admin" or
      // the last Admin.
      if (ran && refused) showMessage(account.role === "Admin" ? lastAdminRefusal : rootLockMessage);
      if (ran && !refused) removal.removed(place);
      if (ran) await reloadList();
    },
    [accountRows, reloadList, removal],
  );
  const listedAccounts = useMemo(() => filterAccounts(accountRows, search), [accountRows, search]);

  return (
    <div className="user-accounts">
      {/* The list stands beside the form only with room for a user name of 40 letters, the staff
          name and the role side by side (UserAccountsTable stacks them below 720 px). */}
      <RegisterLayout
        listWidth={780}
        form={
          <Panel title="Provision Access Key" icon="fas fa-user-shield" lead="Issue unique operational profile handles and assign system roles.">
            <StatusBanner banner={status.banner} />
            <UserAccountsForm formRef={entry.formRef} draft={draft} busy={saving.busy} onChange={setDraft} onSubmit={saveAccount} />
          </Panel>
        }
        list={
          <Panel title="Authorized Account Registries" lead="Trace current security tokens and modify running privileges.">
            <ListToolbar>
              <SearchInput value={search} onChange={setSearch} placeholder="Search user profile..." />
            </ListToolbar>
            <UserAccountsTable accounts={listedAccounts} onRevoke={revokeAccount} />
          </Panel>
        }
      />
    </div>
  );
}
