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
      globals: globals.browser,
    },
    rules: {
      // An error caught to be passed over on purpose (storage the browser
      // refuses, a fragment that does not decode) keeps its name.
      "no-unused-vars": ["error", { caughtErrors: "none" }],
    },
  },
];
