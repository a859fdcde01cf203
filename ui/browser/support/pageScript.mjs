// @ts-check
// Builds a module of the page's sources into one script that defines a global in a page, for
// tests and benchmarks that call page parts directly (page.evaluate(script) gets past the policy).
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { build } from "vite";

const ROOT = new URL("../..", import.meta.url).pathname;

/**
 * The module `entry` (relative to ui/) as an IIFE script that sets the global `name`.
 * @param {string} entry
 * @param {string} name
 * @returns {Promise<string>}
 */
export async function pageScript(entry, name) {
  const cache = join(ROOT, "node_modules/.cache");
  mkdirSync(cache, { recursive: true });
  const outDir = mkdtempSync(join(cache, "quex-page-script-"));
  try {
    await build({
      configFile: false,
      root: ROOT,
      logLevel: "warn",
      build: {
        outDir,
        emptyOutDir: true,
        minify: false,
        lib: { entry, formats: ["iife"], name, fileName: () => "script.js" },
      },
    });
    return readFileSync(join(outDir, "script.js"), "utf8");
  } finally {
    rmSync(outDir, { recursive: true, force: true });
  }
}

/** The export parts of exportEntry.ts as `QuexExport`. */
export const exportPartsScript = () => pageScript("browser/support/exportEntry.ts", "QuexExport");

/** The two ways to render of renderEntry.ts as `QuexRender`. */
export const renderPartsScript = () => pageScript("browser/support/renderEntry.ts", "QuexRender");
