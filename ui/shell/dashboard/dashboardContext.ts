import { createContext } from "react";
import { initialDashboardData } from "./dashboardData";
import type { DashboardData } from "./dashboardData";

// The shell keeps the dashboard's last data; the dashboard page reads it from here.
export const DashboardDataContext = createContext<DashboardData>(initialDashboardData);
