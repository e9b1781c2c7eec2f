import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The page is embedded into the host executable; the host's build passes the output folder.
export default defineConfig({
  root: "ui",
  plugins: [react()],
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
