import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
import logo from "./assets/logo.png";

function App() {
  return (
    <main className="boot">
      <img src={logo} alt="QUELNA" width={64} height={64} />
      <p id="page-ready">QUELNA</p>
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
