import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import type { Plugin } from "vite";
import react from "@vitejs/plugin-react";
import { iconFontSubset } from "./tools/iconFont";
import { hashAccountPassword } from "./ui/shared/accounts";

// The page's two settings that are not kept in the sources: the first-run administrator's
// password and the student-sync address. The password never enters the page, the build's
// environment or its command line: the build reads it from a file only its owner can read
// (QVX_INITIAL_ADMIN_PASSWORD_FILE names it) and embeds only a salted hash of it.
function pageSetting(name: string, check: (value: string) => string | null): string {
  const value = process.env[name] ?? "";
  const problem = value === "" ? null : check(value);
  if (problem) throw new Error(`${name} ${problem}`);
  return value;
}

// The first-run password is stored as the page stores every account's: hashed by the page's own
// function (Node has the same WebCrypto as the web view), so the form and the rounds are never
// written down twice.
async function initialAdminPasswordHash(): Promise<string> {
  if (process.env.QVX_INITIAL_ADMIN_PASSWORD !== undefined) {
    throw new Error(
      "QVX_INITIAL_ADMIN_PASSWORD is no longer read, so the password stays out of the build's environment: " +
        "put it in a file of mode 0600 and name that file in QVX_INITIAL_ADMIN_PASSWORD_FILE",
    );
  }
  const file = process.env.QVX_INITIAL_ADMIN_PASSWORD_FILE ?? "";
  if (file === "") return "";
  const stat = statSync(file);
  if ((stat.mode & 0o077) !== 0) {
    throw new Error(`${file} can be read by other users (mode ${(stat.mode & 0o777).toString(8)}): make it 0600`);
  }
  // One trailing line break is the file's, not the password's.
  const password = readFileSync(file, "utf8").replace(/\r?\n$/, "");
  // Sign-in compares the first-run password untrimmed but trims every later one, so a password
  // with surrounding blanks could be created and then never typed again.
  if (password === "") throw new Error(`${file} holds no password`);
  if (password.trim() !== password) throw new Error(`the password in ${file} must not begin or end with white space`);
  return hashAccountPassword(password);
}

const syncEndpointUrl = pageSetting("QVX_SYNC_ENDPOINT_URL", (value) =>
  /^https:\/\/[^\s]+$/.test(value) ? null : "must be an absolute https:// address",
);

// Tells the host the origins the page's script connects to beyond its own, for the page's
// content security policy (read by src/bridge/endpoints.cpp).
function connectSources(): Plugin {
  return {
    name: "qvx-connect-sources",
    apply: "build",
    generateBundle() {
      const origins = syncEndpointUrl === "" ? [] : [new URL(syncEndpointUrl).origin];
      this.emitFile({ type: "asset", fileName: "connect-sources.txt", source: origins.map((o) => `${o}\n`).join("") });
    },
  };
}

// The licence of every package whose code is in the built page, as each package ships it, in
// one file beside the script (embedded with it): the bundle carries their code, so it carries
// their notices too.
// Written here rather than with rollup-plugin-license: with a template that plugin finds the same
// packages and texts, but it trims the file's last line break, is typed for Rollup's plugin
// context rather than Rolldown's, and brings Rollup itself (and lodash and moment) as a peer.
function packageRootOf(moduleId: string): string | null {
  const at = moduleId.lastIndexOf("/node_modules/");
  if (at < 0) return null;
  let folder = dirname(moduleId.split("?")[0]);
  while (folder.length > at + "/node_modules".length) {
    const manifest = join(folder, "package.json");
    if (existsSync(manifest) && typeof JSON.parse(readFileSync(manifest, "utf8")).name === "string") return folder;
    folder = dirname(folder);
  }
  return null;
}

function thirdPartyLicences(): Plugin {
  return {
    name: "qvx-third-party-licences",
    apply: "build",
    generateBundle(_options, bundle) {
      const roots = new Set<string>();
      for (const output of Object.values(bundle)) {
        if (output.type !== "chunk") continue;
        for (const id of output.moduleIds) {
          const root = packageRootOf(id);
          if (root) roots.add(root);
        }
      }
      const notices = [...roots]
        .map((root) => {
          const manifest = JSON.parse(readFileSync(join(root, "package.json"), "utf8"));
          const licenceFile = readdirSync(root).find((name) => /^(licen[cs]e|copying)(\.|-|$)/i.test(name));
          const text = licenceFile ? readFileSync(join(root, licenceFile), "utf8") : `${manifest.license ?? "UNKNOWN"} (the package ships no licence file)\n`;
          return { heading: `${manifest.name} ${manifest.version}`, text };
        })
        .sort((a, b) => a.heading.localeCompare(b.heading));
      const source = notices.map(({ heading, text }) => `==== ${heading}\n\n${text.trimEnd()}\n`).join("\n");
      this.emitFile({ type: "asset", fileName: "third-party-licenses.txt", source });
    },
  };
}

// The sign-in page's icons are drawn in the icon font's solid face, which the web view would ask
// for only once the script has drawn the first icon, and then draw the page a second time. Asked
// for by the document itself, it arrives beside the script and the icons come with the first
// picture of the page.
function preloadIconFont(): Plugin {
  return {
    name: "qvx-preload-icon-font",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, context) {
        const font = Object.keys(context.bundle ?? {}).find((name) => /\/fa-solid-900-[^/]*\.woff2$/.test(name));
        if (!font) throw new Error("the icon font's solid face is not in the page: nothing to preload");
        const attrs = { rel: "preload", href: `/${font}`, as: "font", type: "font/woff2", crossorigin: "" };
        return [{ tag: "link", attrs, injectTo: "head" }];
      },
    },
  };
}

// The page is embedded into the host executable; the host's build passes the output folder.
export default defineConfig(async ({ command }) => ({
  root: "ui",
  plugins: [
    react(),
    iconFontSubset({
      sources: fileURLToPath(new URL("./ui", import.meta.url)),
      fontPackage: fileURLToPath(new URL("./node_modules/@fortawesome/fontawesome-free", import.meta.url)),
      facesFolder: fileURLToPath(new URL("./node_modules/.cache/qvx-icon-faces", import.meta.url)),
    }),
    connectSources(),
    thirdPartyLicences(),
    preloadIconFont(),
  ],
  // html2pdf.js from its own modules rather than its prebuilt file, which carries copies of
  // jsPDF and the rest inside it: so each package's code and licence enter the page once, from
  // that package.
  resolve: { alias: [{ find: /^html2pdf\.js$/, replacement: "html2pdf.js/src/index.js" }] },
  define: {
    // Hashed only for a build: the unit tests and the dev server never need it.
    __QVX_INITIAL_ADMIN_PASSWORD_HASH__: JSON.stringify(command === "build" ? await initialAdminPasswordHash() : ""),
    __QVX_SYNC_ENDPOINT_URL__: JSON.stringify(syncEndpointUrl),
  },
  // Class names of the components' style modules stay readable in the page, unique by file.
  css: { modules: { generateScopedName: "[name]_[local]_[hash:base64:5]" } },
  base: "/",
  build: {
    outDir: process.env.QVX_PAGE_OUT_DIR ?? "../build/page",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // The shell's script and style sheet, and one of each for every view (ui/app/views.tsx) and
    // for the document library, fetched when first needed. Everything the shell's script imports
    // is kept in that one script: the sign-in page then waits for two answers of the host, not for
    // a dozen small shared pieces each asked for and evaluated on its own.
    rolldownOptions: { output: { codeSplitting: { groups: [{ name: "shell", tags: ["$initial" as const] }] } } },
  },
  server: { port: 1420, strictPort: true },
  test: {
    root: ".",
    include: ["ui/**/*.test.ts", "ui/**/*.test.tsx", "tools/**/*.test.ts"],
    environment: "node",
  },
}));
