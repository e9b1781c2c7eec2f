import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
// The icon classes; their font faces are bundled by the style sheet, so icons need no network.
import "@fortawesome/fontawesome-free/css/fontawesome.css";
// The shell's font list resolved to the installed faces, before the sheet that uses it.
import "./systemFaces.css";
import "./styles.css";
import { viewRegistry } from "./app/views";
import { AppShell } from "./shell/AppShell";
import { ViewRegistryContext } from "./shell/viewRegistry";

// The sign-in page's icons are drawn in the icon font's solid face, which the document asks for
// beside this script. Drawn before the face is ready, the page would be drawn again a moment
// later with its icons: the first render waits for it (a little while at most), so the window
// is drawn once.
const iconFaceWaitMs = 500;
await Promise.race([
  document.fonts.load('900 1em "Font Awesome 6 Free"').catch(() => undefined),
  new Promise((done) => setTimeout(done, iconFaceWaitMs)),
]);

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ViewRegistryContext.Provider value={viewRegistry}>
      <AppShell />
    </ViewRegistryContext.Provider>
  </StrictMode>,
);
