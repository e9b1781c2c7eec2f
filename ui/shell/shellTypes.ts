import type { SessionUser } from "../shared/accounts";
import type { SectionKey, ViewKey } from "./navigation";

// The shell's navigation operation: opens the section first (never closes one), then makes the
// view current.
export type ShowView = (viewKey: ViewKey, toggleKey?: SectionKey) => void;

// What the page area hands every view; a view takes what it needs and ignores the rest.
export type ViewProps = { currentUser: SessionUser; showView: ShowView };
