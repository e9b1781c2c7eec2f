// The page's own settings, fixed when the page is built. The two that are not kept in the
// sources come from the build (see vite.config.ts); an unset one arrives here as empty text.

declare const __QVX_INITIAL_ADMIN_PASSWORD_HASH__: string;
declare const __QVX_SYNC_ENDPOINT_URL__: string;

export const InstituteProfile = {
  instituteName: "QUELNA",
  townName: "Varnel",
  stateName: "Selvora Kint",
  stateAbbreviation: "S.K.",
  directorSignature: "Kavrin",
  streetAddress: "14 Lakeview Road, Near Bus Stand, Varnel",
  phoneNumber: "+91 98765 43210",
  webAddress: "www.quelna.example",
  webDomain: "quelna.example",
} as const;

// The address that receives the student sync; empty when the build was given none, and then
// the sync posts nothing. A build without one may be pointed, before this script runs, at the
// HTTPS server the end-to-end tests start: only the test executable sets that, and only its
// page policy admits that server's origin.
const testSyncEndpointUrl: unknown = (globalThis as { qvxTestSyncEndpointUrl?: unknown }).qvxTestSyncEndpointUrl;

export const syncEndpointUrl: string =
  __QVX_SYNC_ENDPOINT_URL__ !== "" || typeof testSyncEndpointUrl !== "string" ? __QVX_SYNC_ENDPOINT_URL__ : testSyncEndpointUrl;

// The password of the first-run administrator "admin", in its stored form only (a salted hash
// made when the page was built, see ui/shared/accounts.ts): the page never holds the password
// itself. Empty when the build was given none, and then that account cannot be created.
export const initialAdminPasswordHash: string = __QVX_INITIAL_ADMIN_PASSWORD_HASH__;

export const hasInitialAdminPassword = initialAdminPasswordHash !== "";
