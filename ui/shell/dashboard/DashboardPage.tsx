import { useContext } from "react";
import type { ViewProps } from "../shellTypes";
import { DashboardDataContext } from "./dashboardContext";
import { DashboardView } from "./DashboardView";

// The view of the key "Dashboard": draws the data the shell holds and last loaded.
export function DashboardPage({ currentUser, showView }: ViewProps) {
  const data = useContext(DashboardDataContext);
  return <DashboardView currentUser={currentUser} showView={showView} data={data} />;
}
