// Lints the page's sources. TypeScript is parsed by Babel's parser (the project's compiler has
// no parser API of its own); type errors are the compiler's job, so this config carries only
// the rules the compiler cannot check: the rules of hooks, complete effect dependencies, and the
// order of the page's layers. The bridge script the host installs is linted here too.
import babelParser from "@babel/eslint-parser";
import importX, { createNodeResolver } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";

// A .ts file is parsed without JSX, since `<T>(value) => …` means a generic there, not a tag.
// Each kind of file has a parser of its own, with its options inside, because the import rules
// parse the files an import reaches with the parser of that file's kind but with the options of
// the file being linted.
function babelParserFor(name, plugins) {
  return {
    meta: { name },
    parseForESLint(code, options) {
      return babelParser.parseForESLint(code, {
        ...options,
        requireConfigFile: false,
        babelOptions: { babelrc: false, configFile: false, parserOpts: { plugins } },
      });
    },
  };
}
const tsParser = babelParserFor("babel-typescript", ["typescript"]);
const tsxParser = babelParserFor("babel-typescript-jsx", ["typescript", "jsx"]);

function sourceFiles(pattern, parser) {
  return {
    files: [pattern],
    languageOptions: { parser },
    plugins: { "react-hooks": reactHooks, "import-x": importX },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    settings: {
      "import-x/resolver-next": [createNodeResolver({ extensions: [".tsx", ".ts", ".js"] })],
      "import-x/extensions": [".ts", ".tsx"],
      "import-x/parsers-next": [
        { extensions: [".ts"], parser: tsParser },
        { extensions: [".tsx"], parser: tsxParser },
      ],
    },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "import-x/no-restricted-paths": ["error", { zones: layerZones }],
      // A loop inside one layer, which the order between the layers cannot see.
      "import-x/no-cycle": ["error", { ignoreExternal: true }],
    },
  };
}

// The page's layers, lowest first; a file imports only from its own layer and the ones below:
// - ui/host, the platform seam: the one way to the host and to the web view's own services;
// - ui/shared: what several views use (the kit, the data hooks, formatting, the base tables);
// - the feature folders, side by side: ui/shell, ui/students, ui/fees, ui/academics, ui/admin.
//   None imports another: a view hands a record only to a view of its own folder (the directory
//   opens the certificate and the identity card of its student), and the shell receives the
//   views from the page's start instead of importing them;
// - the page's start, ui/main.tsx, and ui/app, the one place that knows every view.
// Assets (ui/assets, the style sheet) are leaves anyone may import.
const features = ["shell", "students", "fees", "academics", "admin"];
const app = ["./ui/app", "./ui/main.tsx"];
const featureFolders = features.map((feature) => `./ui/${feature}`);

const layerZones = [
  {
    target: "./ui/host",
    from: ["./ui/shared", ...featureFolders, ...app],
    message: "ui/host is the lowest layer of the page: it imports nothing of the page above it.",
  },
  {
    target: "./ui/shared",
    from: [...featureFolders, ...app],
    message: "ui/shared sits under the views: it may import only ui/host.",
  },
  ...features.map((feature) => ({
    target: `./ui/${feature}`,
    from: [...featureFolders.filter((folder) => folder !== `./ui/${feature}`), ...app],
    message: `ui/${feature} is a feature folder: it imports ui/host and ui/shared, never another feature folder or the page's start.`,
  })),
  // Inside the students' folder the directory is the top: it opens the documents of a student
  // and edits with the admission form's rules; the students' own modules sit under all three.
  {
    target: "./ui/students/admission",
    from: ["./ui/students/directory", "./ui/students/documents"],
    message: "The admission form imports neither the directory nor the documents: the directory builds on it.",
  },
  {
    target: "./ui/students/documents",
    from: ["./ui/students/directory", "./ui/students/admission"],
    message: "The documents take the student they are given: they import neither the directory nor the admission form.",
  },
  {
    target: "./ui/students/*.{ts,tsx}",
    from: ["./ui/students/*/**"],
    message: "The students' own modules sit under the students' views and import none of them.",
  },
];

// The bridge script the host installs before the page's own (src/bridge/bridge_script.js): a
// plain script, parsed as one. It may name only the globals listed here, all of which it takes
// before any page script runs; a name it uses without taking it first fails the lint.
const bridgeGlobals = ["window", "Function", "Promise", "TypeError", "JSON", "encodeURIComponent", "ArrayBuffer",
  "Array", "Object", "Uint8Array", "Map", "DataView", "Response", "Headers"];
const bridgeScript = {
  files: ["src/bridge/*.js"],
  languageOptions: {
    parser: babelParser,
    sourceType: "script",
    globals: Object.fromEntries(bridgeGlobals.map((name) => [name, "readonly"])),
    parserOptions: {
      requireConfigFile: false,
      babelOptions: { babelrc: false, configFile: false, parserOpts: { sourceType: "script" } },
    },
  },
  linterOptions: { reportUnusedDisableDirectives: "error" },
  rules: { "no-undef": "error", "no-unused-vars": "error" },
};

export default [
  { ignores: ["build/**", "dist/**", "node_modules/**", ".local/**", "artifacts/**"] },
  sourceFiles("ui/**/*.ts", tsParser),
  sourceFiles("ui/**/*.tsx", tsxParser),
  bridgeScript,
];
