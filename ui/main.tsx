import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
// The icon classes; their font faces are bundled by the style sheet, so icons need no network.
import "@fortawesome/fontawesome-free/css/fontawesome.css";
import "./styles.css";
import { AppShell } from "./shell/AppShell";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppShell />
  </StrictMode>,
);
