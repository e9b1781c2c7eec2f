// The icon font as the page ships it: only the icons its sources name. The package's sheet has
// a rule for each of its two thousand icons and its faces carry every glyph, which the web view
// decodes, sanitises and matches against at every launch before it draws the sign-in page; the
// page names about seventy. The build keeps those icons' rules and glyphs and nothing else.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import subsetFont from "subset-font";
import type { Plugin } from "vite";

// One icon rule of the package's sheets: `.fa-user::before { content: "\f007"; }`, the selectors
// of aliases listed together or one rule each.
const iconRule = /((?:\.fa-[a-z0-9-]+::?before\s*,?\s*)+)\{\s*content:\s*"\\([0-9a-f]+)";?\s*\}/g;
const iconSelector = /\.fa-([a-z0-9-]+)::?before/g;

// Every icon the package's sheet `css` draws: its class name without "fa-", and its code point.
export function iconCodePoints(css: string): Map<string, number> {
  const icons = new Map<string, number>();
  for (const rule of css.matchAll(iconRule)) {
    for (const selector of rule[1].matchAll(iconSelector)) icons.set(selector[1], parseInt(rule[2], 16));
  }
  return icons;
}

// The icon class names a source file names, without "fa-" (style and utility classes among
// them: the caller keeps those it knows as icons).
export function iconNamesIn(source: string): string[] {
  return [...source.matchAll(/\bfa-([a-z0-9]+(?:-[a-z0-9]+)*)/g)].map((name) => name[1]);
}

// The line of the source that builds an icon class while it runs ("fa-" + name), if any: the
// build cannot see which icon that will be, so it cannot keep its glyph.
export function builtIconName(source: string): string | null {
  return source.split("\n").find((line) => /\bfa-(?=["'`$+])/.test(line))?.trim() ?? null;
}

// The sheet `css` with the icon rules of `kept` icons only; everything else is left as it is.
export function keepIconRules(css: string, kept: ReadonlySet<string>): string {
  return css.replace(iconRule, (rule: string, selectors: string) => {
    const named = [...selectors.matchAll(iconSelector)].filter((selector) => kept.has(selector[1]));
    return named.length === 0 ? "" : `${named.map((selector) => selector[0]).join(",\n")} ${rule.slice(selectors.length)}`;
  });
}

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

type IconFontOptions = {
  sources: string; // the page's source folder
  fontPackage: string; // the icon font package's folder
  facesFolder: string; // where the build writes the reduced faces
};

// The sheet the page imports, and the sheet whose brand icons (WhatsApp's) it names beside it.
const pageSheet = "css/fontawesome.css";
const brandSheet = "css/brands.css";

// Keeps the page's icons in the sheet the page imports (with the brand icons it names) and in
// the faces its style sheet loads, which the build then takes from `facesFolder`.
export function iconFontSubset({ sources, fontPackage, facesFolder }: IconFontOptions): Plugin {
  const kept = new Set<string>();
  let brandIconRules = "";
  return {
    name: "qvx-icon-font-subset",
    apply: "build",
    enforce: "pre",
    async config() {
      const brandCss = readFileSync(join(fontPackage, brandSheet), "utf8");
      brandIconRules = [...brandCss.matchAll(iconRule)].map((rule) => rule[0]).join("\n");
      const icons = new Map([...iconCodePoints(readFileSync(join(fontPackage, pageSheet), "utf8")), ...iconCodePoints(brandCss)]);
      for (const file of sourceFiles(sources)) {
        const source = readFileSync(file, "utf8");
        const built = builtIconName(source);
        if (built) throw new Error(`${file} builds an icon class at run time (${built}): name each icon whole, so that the build keeps its glyph`);
        for (const name of iconNamesIn(source)) if (icons.has(name)) kept.add(name);
      }
      const text = String.fromCodePoint(...[...kept].map((name) => icons.get(name)!));
      mkdirSync(facesFolder, { recursive: true });
      for (const face of readdirSync(join(fontPackage, "webfonts")).filter((name) => name.endsWith(".woff2"))) {
        const reduced = await subsetFont(readFileSync(join(fontPackage, "webfonts", face)), text, { targetFormat: "woff2" });
        writeFileSync(join(facesFolder, face), reduced);
      }
      return { resolve: { alias: [{ find: "@fortawesome/fontawesome-free/webfonts", replacement: facesFolder }] } };
    },
    transform(code, id) {
      if (!id.split("?")[0].endsWith(`/${pageSheet}`)) return null;
      // Of the brand sheet only its icon rules: the page's style sheet has the faces and styles.
      return { code: `${keepIconRules(code, kept)}\n${keepIconRules(brandIconRules, kept)}\n`, map: null };
    },
  };
}
