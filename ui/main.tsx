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

// The page is drawn at once. The icon faces are declared with `font-display: block`, so an
// icon whose face is still on its way takes its room unpainted and is painted when the face
// is ready: the window waits for nothing, and never shows an icon as a letter of another font.
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ViewRegistryContext.Provider value={viewRegistry}>
      <AppShell />
    </ViewRegistryContext.Provider>
  </StrictMode>,
);
