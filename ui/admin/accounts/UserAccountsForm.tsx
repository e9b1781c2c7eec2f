import type { FormEvent, Ref } from "react";
import type { AccountDraft } from "../../shared/accounts";
import { accountRoles } from "../../shared/accounts";
import { Button, FormGrid, SelectField, TextField } from "../../shared/kit";
import { accountFieldRules, privilegeSuffix } from "./accountRules";
import styles from "./UserAccountsForm.module.css";

const roleOptions = accountRoles.map((role) => ({ value: role, label: role + privilegeSuffix }));

type UserAccountsFormProps = {
  draft: AccountDraft;
  busy: boolean;
  onChange: (draft: AccountDraft) => void;
  onSubmit: () => void;
  // The form element, for the focus after a save.
  formRef?: Ref<HTMLFormElement>;
};

export function UserAccountsForm({ draft, busy, onChange, onSubmit, formRef }: UserAccountsFormProps) {
  const edit = (field: keyof AccountDraft) => (value: string) => onChange({ ...draft, [field]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <form ref={formRef} onSubmit={submit}>
      <FormGrid minFieldWidth={140}>
        <TextField
          label="System Operator Profile Name"
          name="staff_name" maxLength={accountFieldRules.staff_name.maxLength}
          required
          placeholder="e.g. Professor Kavrin Dalvek"
          value={draft.staff_name}
          onChange={edit("staff_name")}
          wide
        />
        <SelectField label="System Authorized Role" name="role" value={draft.role} options={roleOptions} onChange={edit("role")} wide />
        <TextField label="Username Tag" name="username" maxLength={accountFieldRules.username.maxLength} required placeholder="e.g. kavrin_kd" value={draft.username} onChange={edit("username")} autoComplete="off" />
        <TextField
          label="Pass Token"
          name="password" maxLength={accountFieldRules.password.maxLength}
          type="password"
          required
          placeholder="Cleartext string"
          value={draft.password}
          onChange={edit("password")}
          autoComplete="new-password"
        />
        <span className={styles.submit}>
          <Button type="submit" busy={busy} block>
            Synchronize Security Credentials
          </Button>
        </span>
      </FormGrid>
    </form>
  );
}
