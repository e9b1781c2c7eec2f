import { useState } from "react";
import type { FormEvent } from "react";
import logo from "../../assets/logo.png";
import type { SessionUser } from "../../shared/accounts";
import { InstituteProfile } from "../../shared/pageSettings";
import { attemptSignIn } from "./attemptSignIn";
import type { SignInOutcome } from "./attemptSignIn";
import { hookedClasses } from "../../shared/hookedClasses";
import styles from "./LoginScreen.module.css";

const named = (...names: string[]) => hookedClasses(styles, ...names);

const INVALID_CREDENTIALS = "⛔ Invalid system handle or secure pass token credentials.";
const CONNECTION_LOST = "❌ Terminal connection lost. Local database handshake failure.";
const NO_INITIAL_PASSWORD =
  "⚠️ This build carries no first-run administrator password, so the administrator account cannot be created. Rebuild the program with QVX_INITIAL_ADMIN_PASSWORD_FILE naming the file that holds it.";

function messageFor(outcome: SignInOutcome): string {
  if (outcome.kind === "no-initial-password") return NO_INITIAL_PASSWORD;
  return outcome.kind === "invalid" ? INVALID_CREDENTIALS : "";
}

// onLogin answers once the shell is ready to replace the screen, which stays busy until then.
// `notice`, when not empty, is a line of the shell's above the form (why the sign-in shows).
type LoginScreenProps = { onLogin(user: SessionUser): Promise<void>; notice?: string };

export function LoginScreen({ onLogin, notice = "" }: LoginScreenProps) {
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [message, setMessage] = useState("");
  const [busy, setBusy] = useState(false);

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (busy || username.trim() === "" || password.trim() === "") return;
    setBusy(true);
    setMessage("");
    try {
      const outcome = await attemptSignIn(username, password);
      if (outcome.kind === "signed-in") {
        await onLogin(outcome.user);
        return;
      }
      setMessage(messageFor(outcome));
    } catch (error) {
      console.error("Sign-in failed:", error);
      setMessage(CONNECTION_LOST);
    } finally {
      setBusy(false);
    }
  }

  const { instituteName } = InstituteProfile;
  return (
    <div className={named("login-screen")}>
      <div className={named("login-card")}>
        <div className={named("login-brand")}>
          <img className={named("login-logo")} src={logo} alt={`${instituteName} Logo`} width={65} height={65} />
          <h1 className={named("login-title")}>{instituteName}</h1>
          <p className={named("login-subtitle")}>Institutional Management Workspace</p>
        </div>

        {notice !== "" && (
          <div className={named("login-notice")} role="status">
            {notice}
          </div>
        )}

        {message !== "" && (
          <div className={named("login-message")} role="alert">
            {message}
          </div>
        )}

        <form className={named("login-form")} onSubmit={submit}>
          <label className={named("login-label")} htmlFor="login-username">
            Operator Username
          </label>
          <div className={named("login-field")}>
            <i className="fas fa-user" aria-hidden="true" />
            <input
              id="login-username"
              type="text"
              autoComplete="username"
              placeholder="Enter system handle..."
              value={username}
              onChange={(event) => setUsername(event.target.value)}
              disabled={busy}
              required
            />
          </div>

          <label className={named("login-label")} htmlFor="login-password">
            Access Password
          </label>
          <div className={named("login-field")}>
            <i className="fas fa-lock" aria-hidden="true" />
            <input
              id="login-password"
              type="password"
              autoComplete="current-password"
              placeholder="Enter pass token..."
              value={password}
              onChange={(event) => setPassword(event.target.value)}
              disabled={busy}
              required
            />
          </div>

          <button type="submit" className={busy ? named("login-submit", "busy") : named("login-submit")} disabled={busy}>
            {busy ? (
              "Unlocking Terminal..."
            ) : (
              <>
                <i className="fas fa-door-open" aria-hidden="true" /> Authenticate Session
              </>
            )}
          </button>
        </form>

        <div className={named("login-footer")}>
          <i className="fas fa-user-shield" aria-hidden="true" /> Local SQLite Core Encryption Active
        </div>
      </div>
    </div>
  );
}
