import type { SessionUser } from "../shared/accounts";
import type { SectionKey, ViewKey } from "./navigation";

// The shell's navigation operation: opens the section first (never closes one), then makes the
// view current.
export type ShowView = (viewKey: ViewKey, toggleKey?: SectionKey) => void;

// Ends the session for good after the database file was replaced underneath the program:
// the shell signs out, stops the sync and asks for a restart.
export type RequireRestart = () => void;

// What the page area hands every view; a view takes what it needs and ignores the rest.
export type ViewProps = { currentUser: SessionUser; showView: ShowView; requireRestart: RequireRestart };
