import { memo } from "react";
import type { AccountListRow } from "../../shared/accounts";
import { Badge, DataTable, IconButton } from "../../shared/kit";
import type { Column } from "../../shared/kit";
import { textOr } from "../../shared/values";
import { isRootAccount, roleBadgeColours } from "./accountRules";
import styles from "./UserAccountsTable.module.css";

type UserAccountsTableProps = {
  accounts: readonly AccountListRow[];
  onRevoke: (account: AccountListRow) => void;
};

export const UserAccountsTable = memo(function UserAccountsTable({ accounts, onRevoke }: UserAccountsTableProps) {
  const columns: Column<AccountListRow>[] = [
    { header: "AUTHENTICATION USERNAME TOKEN", cell: (account) => <span className={styles.username}>@{textOr(account.username, "unknown")}</span> },
    { header: "STAFF CARD NAME", stacks: true, cell: (account) => <strong>{textOr(account.staff_name, "Unassigned Handlers Profile")}</strong> },
    {
      header: "PRIVILEGE BOUNDARY",
      nowrap: true,
      stacks: true,
      cell: (account) => <Badge colours={roleBadgeColours(account.role)}>{textOr(account.role, "Operator")}</Badge>,
    },
    {
      header: "REVOKE",
      pinned: 48,
      nowrap: true,
      cell: (account) =>
        isRootAccount(account.username) ? (
          <span className={styles.rootLock}>
            <IconButton icon="fas fa-user-times" label="Root Lock" tone="plain" disabled onClick={() => onRevoke(account)} />
          </span>
        ) : (
          <IconButton icon="fas fa-user-times" label="Revoke User Credentials" tone="red" onClick={() => onRevoke(account)} />
        ),
    },
  ];
  return (
    <DataTable
      stackBelow={720}
      className="account-registry"
      columns={columns}
      rows={accounts}
      rowKey={(account) => account.id}
      rowProps={(account) => ({ "data-account-id": account.id, "data-username": account.username })}
      emptyText="No security validation maps found matching inputs."
      wrapHeaders
    />
  );
});
