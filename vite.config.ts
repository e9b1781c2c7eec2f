import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The page's two secret settings come from the build's environment, never from the sources:
// the first-run administrator's password and the student-sync address. Unset, each is empty.
function pageSetting(name: string, check: (value: string) => string | null): string {
  const value = process.env[name] ?? "";
  const problem = value === "" ? null : check(value);
  if (problem) throw new Error(`${name} ${problem}`);
  return value;
}

// Sign-in compares the first-run password untrimmed but trims every later one, so a password
// with surrounding blanks could be created and then never typed again.
const initialAdminPassword = pageSetting("QVX_INITIAL_ADMIN_PASSWORD", (value) =>
  value.trim() !== value ? "must not begin or end with white space" : null,
);
const syncEndpointUrl = pageSetting("QVX_SYNC_ENDPOINT_URL", (value) =>
  /^https:\/\/[^\s]+$/.test(value) ? null : "must be an absolute https:// address",
);

// The page is embedded into the host executable; the host's build passes the output folder.
export default defineConfig({
  root: "ui",
  plugins: [react()],
  define: {
    __QVX_INITIAL_ADMIN_PASSWORD__: JSON.stringify(initialAdminPassword),
    __QVX_SYNC_ENDPOINT_URL__: JSON.stringify(syncEndpointUrl),
  },
  // Class names of the components' style modules stay readable in the page, unique by file.
  css: { modules: { generateScopedName: "[name]_[local]_[hash:base64:5]" } },
  base: "/",
  build: {
    outDir: process.env.QVX_PAGE_OUT_DIR ?? "../build/page",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // One script and one style sheet for the whole interface.
    rollupOptions: { output: { manualChunks: undefined } },
  },
  server: { port: 1420, strictPort: true },
  test: {
    root: ".",
    include: ["ui/**/*.test.ts", "ui/**/*.test.tsx"],
    environment: "node",
  },
});
