// The page's lint rules: TypeScript's recommended set, the rules of hooks, and the layers' import
// boundaries (render knows no DOM-side layer, only the app wires the layers together).
import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

import { forbiddenImports } from "./layers.mjs";

// Each layer of src/ and the layers it must not import (relative paths from inside
// `src/<layer>/`), from the one table of layers; only the app renders with React.
const forbidden = forbiddenImports();

const layerRule = (layer, names) => ({
  files: [`src/${layer}/**/*.{ts,tsx}`],
  rules: {
    "no-restricted-imports": [
      "error",
      {
        patterns: [
          {
            regex: `^(\\.\\./)+(${names.join("|")})(/|$)`,
            message: `${layer}/ does not import ${names.join(", ")}: the app wires the layers together.`,
          },
          ...(layer === "app" ? [] : [{ regex: "^react(-dom)?(/|$)", message: "Only the app renders with React." }]),
        ],
      },
    ],
  },
});

export default tseslint.config(
  { ignores: ["dist/", "node_modules/", "public/"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    // React code: components (.tsx) and the app's hooks; elsewhere a `use…` name is no hook.
    files: ["**/*.tsx", "src/app/**/*.ts"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      // Unused names are the compiler's to report (noUnusedLocals, noUnusedParameters).
      "@typescript-eslint/no-unused-vars": "off",
      // Sanitizers and text encoders match control characters on purpose.
      "no-control-regex": "off",
      // `interface Window extends …` is how a global gets its type.
      "@typescript-eslint/no-empty-object-type": ["error", { allowInterfaces: "with-single-extends" }],
    },
  },
  {
    // Declarations of what untyped scripts put on the page's window.
    files: ["**/*.d.ts"],
    rules: { "@typescript-eslint/no-explicit-any": "off" },
  },
  ...Object.entries(forbidden).map(([layer, names]) => layerRule(layer, names)),
);
