// Lints the page's sources. TypeScript is parsed by Babel's parser (the project's compiler has
// no parser API of its own); type errors are the compiler's job, so this config carries only
// the rules the compiler cannot check: the rules of hooks and complete effect dependencies.
import babelParser from "@babel/eslint-parser";
import reactHooks from "eslint-plugin-react-hooks";

// A .ts file is parsed without JSX, since `<T>(value) => …` means a generic there, not a tag.
function sourceFiles(pattern, parserPlugins) {
  return {
    files: [pattern],
    languageOptions: {
      parser: babelParser,
      parserOptions: {
        requireConfigFile: false,
        babelOptions: { babelrc: false, configFile: false, parserOpts: { plugins: parserPlugins } },
      },
    },
    plugins: { "react-hooks": reactHooks },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  };
}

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
  sourceFiles("ui/**/*.ts", ["typescript"]),
  sourceFiles("ui/**/*.tsx", ["typescript", "jsx"]),
  bridgeScript,
];
