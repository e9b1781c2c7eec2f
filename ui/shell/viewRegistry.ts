import { createContext, useContext } from "react";
import type { ComponentType } from "react";
import type { ViewKey } from "./navigation";
import type { ViewProps } from "./shellTypes";

// The views this build has, by view key. The page's start, the one place that knows every view,
// hands them to the shell, which draws the menu and the page area from them and names no view
// itself: the shell and the other feature folders stand side by side and import none of each other.
export type ViewRegistry = {
  hasView(viewKey: ViewKey): boolean;
  // Fetches the view's script, once.
  loadView(viewKey: ViewKey): Promise<void>;
  // The view's component once loadView has fetched it; undefined before, and for a key without one.
  loadedView(viewKey: ViewKey): ComponentType<ViewProps> | undefined;
};

export const ViewRegistryContext = createContext<ViewRegistry | null>(null);

export function useViewRegistry(): ViewRegistry {
  const registry = useContext(ViewRegistryContext);
  // A shell without its views would show a menu of nothing and never say why.
  if (!registry) throw new Error("The shell was drawn without the view registry of the page's start");
  return registry;
}
