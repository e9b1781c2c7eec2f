// The host loads the page again under this mark when the web process that ran it ended
// unasked (a crash, the kernel's out-of-memory killer): the page starts afresh at the sign-in,
// and may tell the user why.
const RESTARTED_PARAMETER = "restarted";

export function pageWasRestarted(search: string = window.location.search): boolean {
  return new URLSearchParams(search).has(RESTARTED_PARAMETER);
}
