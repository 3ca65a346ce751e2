// ESLint's checks of the arena's page scripts (arena/pages/templates/*.js):
// plain scripts that a page holds inline, run by a browser from a file, with
// the recommended rules.
"use strict";

const js = require("@eslint/js");
const globals = require("globals");

module.exports = [
  js.configs.recommended,
  {
    files: ["arena/pages/templates/*.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "script",
      // readData comes from read_data.js, which the page writer puts in
      // each page script in place of its line "// @@READ_DATA@@".
      globals: { ...globals.browser, readData: "readonly" },
    },
    rules: {
      // An error caught to be passed over on purpose (storage the browser
      // refuses, a fragment that does not decode) keeps its name.
      "no-unused-vars": ["error", { caughtErrors: "none" }],
    },
  },
  {
    // Its declarations are for the scripts that take it in, and its pattern
    // looks for control characters on purpose: those are what it hides.
    files: ["arena/pages/templates/read_data.js"],
    languageOptions: { globals: { readData: "off" } },
    rules: {
      "no-unused-vars": ["error", { vars: "local", caughtErrors: "none" }],
      "no-control-regex": "off",
    },
  },
];
