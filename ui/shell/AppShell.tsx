import { useCallback, useEffect, useState } from "react";
import { flushSync } from "react-dom";
import { askConfirmation, pageWasRestarted } from "../host";
import { askingOnce } from "../shared/singleFlight";
import type { SessionUser } from "../shared/accounts";
import { useLatestGate } from "../shared/latestRequest";
import { AppHeader } from "./AppHeader";
import { DashboardDataContext } from "./dashboard/dashboardContext";
import { initialDashboardData, loadDashboardStats } from "./dashboard/dashboardData";
import type { DashboardData } from "./dashboard/dashboardData";
import { initialSectionFlags, landingViewFor, roleMayOpen } from "./navigation";
import type { SectionFlags, SectionKey, ViewKey } from "./navigation";
import { Sidebar } from "./Sidebar";
import { RestartRequiredScreen } from "./RestartRequiredScreen";
import { LoginScreen } from "./signIn/LoginScreen";
import { startStudentSync, studentSyncGate } from "./studentSyncSeam";
import type { RequireRestart, ShowView } from "./shellTypes";
import { createViewSwitcher } from "./viewSwitcher";
import { useViewRegistry } from "./viewRegistry";

const PAGE_RESTARTED_NOTICE =
  "⚠️ The page had to be restarted. Everything that was saved is kept; sign in again to go on.";

// The page's root: the sign-in screen while nobody is signed in, otherwise the sidebar, the
// header and the one view of the current key. Everything here lives as long as the page; the
// current key, the sections and the dashboard's data survive a logout.
export function AppShell() {
  const [session, setSession] = useState<SessionUser | null>(null);
  const [currentKey, setCurrentKey] = useState<ViewKey>("Dashboard");
  const [sections, setSections] = useState<SectionFlags>(initialSectionFlags);
  const [dashboardData, setDashboardData] = useState<DashboardData>(initialDashboardData);
  const [syncRunning, setSyncRunning] = useState(false);
  const [restartRequired, setRestartRequired] = useState(false);
  // Told at the first sign-in only: a later logout is no restart.
  const [pageRestarted, setPageRestarted] = useState(() => pageWasRestarted());
  const dashboardLoads = useLatestGate();
  const { hasView, loadView, loadedView } = useViewRegistry();

  // Each view is drawn at once when chosen, even when its script arrives later, so that a quick
  // later choice still finds it mounted and left (the dashboard reloads on every arrival).
  const [views] = useState(() =>
    createViewSwitcher<ViewKey>({
      isLoaded: (viewKey) => loadedView(viewKey) !== undefined || !hasView(viewKey),
      load: loadView,
      show: (viewKey) => flushSync(() => setCurrentKey(viewKey)),
      onFailure: (viewKey, error) => console.error(`The view ${viewKey} could not be loaded:`, error),
    }),
  );
  const openView = views.choose;

  const showView = useCallback<ShowView>(
    (viewKey, toggleKey) => {
      if (toggleKey) setSections((flags) => ({ ...flags, [toggleKey]: true }));
      openView(viewKey);
    },
    [openView],
  );

  const toggleSection = useCallback((toggleKey: SectionKey) => {
    setSections((flags) => ({ ...flags, [toggleKey]: !flags[toggleKey] }));
  }, []);

  // The shell appears with its landing view in place, never with an empty page area.
  const signIn = useCallback(async (user: SessionUser) => {
    const landing = landingViewFor(user.role, hasView);
    await loadView(landing);
    setSession(user);
    setCurrentKey(landing);
    setPageRestarted(false);
  }, [hasView, loadView]);

  // After a restore the pools and the page's data belong to the replaced database: nothing may
  // sign in, sync or write again until the program starts afresh on the new file.
  const requireRestart = useCallback<RequireRestart>(() => {
    studentSyncGate.stop();
    setSession(null);
    setRestartRequired(true);
  }, []);

  async function logout() {
    if (await askingOnce(() => askConfirmation("Are you sure you want to log out?"))) setSession(null);
  }

  // Each arrival at the dashboard reloads its data; only the newest load may replace it.
  useEffect(() => {
    if (!session || currentKey !== "Dashboard" || !roleMayOpen(session.role, "Dashboard")) return;
    const isCurrent = dashboardLoads.next();
    void loadDashboardStats((update) => {
      if (isCurrent()) setDashboardData((data) => ({ ...data, ...update }));
    });
  }, [session, currentKey, dashboardLoads]);

  // The student sync runs while a session is stored.
  useEffect(() => {
    if (!session || !startStudentSync) return undefined;
    return startStudentSync({ onPassChange: setSyncRunning });
  }, [session]);

  if (restartRequired) return <RestartRequiredScreen />;
  if (!session) return <LoginScreen onLogin={signIn} notice={pageRestarted ? PAGE_RESTARTED_NOTICE : ""} />;

  const mayOpen = roleMayOpen(session.role, currentKey);
  const View = mayOpen ? loadedView(currentKey) : undefined;
  // A key the role may not open has neither a view nor a title (a role the menu offers nothing).
  const title = mayOpen ? currentKey : null;
  return (
    <div className="app-container">
      <Sidebar user={session} currentKey={currentKey} sections={sections} onChoose={openView} onToggleSection={toggleSection} />
      <main className="main-content">
        <AppHeader title={title} showSyncBadge={session.role === "Admin"} syncRunning={syncRunning} onLogout={logout} />
        <div className="dashboard-view" data-view-key={currentKey}>
          <DashboardDataContext.Provider value={dashboardData}>
            {View && <View key={currentKey} currentUser={session} showView={showView} requireRestart={requireRestart} />}
          </DashboardDataContext.Provider>
        </div>
      </main>
    </div>
  );
}
