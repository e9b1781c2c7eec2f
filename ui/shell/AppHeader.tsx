import type { ViewKey } from "./navigation";
import { SyncBadge } from "./SyncBadge";

type AppHeaderProps = { title: ViewKey | null; showSyncBadge: boolean; syncRunning: boolean; onLogout(): void };

export function AppHeader({ title, showSyncBadge, syncRunning, onLogout }: AppHeaderProps) {
  return (
    <header className="app-header">
      <h2 className="app-header-title">{title ?? ""}</h2>
      <div className="app-header-actions">
        {showSyncBadge && <SyncBadge running={syncRunning} />}
        <button type="button" className="logout-button" onClick={onLogout}>
          <i className="fas fa-sign-out-alt" aria-hidden="true" /> Logout
        </button>
      </div>
    </header>
  );
}
