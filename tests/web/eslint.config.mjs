// The page code's lint (tests/web/check_pages.mjs): ESLint's recommended checks, which find real
// faults (a name used but never defined, a value assigned and never read, a duplicated key or case),
// for scripts that run in a browser page without modules.
import js from "@eslint/js";
import globals from "globals";

export default [
  js.configs.recommended,
  {
    languageOptions: {
      ecmaVersion: "latest",
      sourceType: "script",
      globals: globals.browser,
    },
    rules: {
      // == against null is the one loose comparison the pages mean.
      eqeqeq: ["error", "smart"],
      // The bridge and the page interface swallow what a hostile or broken page throws at them on
      // purpose, each step on its own, so an empty catch without its error is their way of saying so.
      "no-empty": ["error", { allowEmptyCatch: true }],
      "no-unused-vars": ["error", { caughtErrors: "none" }],
    },
  },
];
