// Build plugin: gives bundled libraries `globalThis` where they would build the global object with the Function constructor.
import type { Plugin } from "vite";

// lodash's root fallback, copied into several of Mermaid's dependencies. It runs only when
// neither `global` nor `self` exists, never in a page, but the page's content policy forbids
// the Function constructor and the bundle check rightly refuses any use of it.
const FALLBACK = /\bFunction\(\s*(["'`])return this\1\s*\)\(\)/g;

/** Replaces `Function("return this")()` in dependencies by `globalThis`, which is what it yields. */
export function globalThisFallback(): Plugin {
  return {
    name: "quex-global-this-fallback",
    transform(code, id) {
      if (!id.includes("/node_modules/") || !code.includes("return this")) return null;
      const replaced = code.replace(FALLBACK, "globalThis");
      return replaced === code ? null : { code: replaced, map: null };
    },
  };
}
