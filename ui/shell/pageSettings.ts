// The page's own settings, fixed when the page is built. The two secrets are not kept in the
// sources: the build reads them from its environment (see vite.config.ts) and an unset one
// arrives here as empty text.

declare const __QVX_INITIAL_ADMIN_PASSWORD__: string;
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
// the sync posts nothing.
export const syncEndpointUrl: string = __QVX_SYNC_ENDPOINT_URL__;

// The password of the first-run administrator "admin"; empty when the build was given none,
// and then that account cannot be created.
export const initialAdminPassword: string = __QVX_INITIAL_ADMIN_PASSWORD__;

export const hasInitialAdminPassword = initialAdminPassword !== "";
