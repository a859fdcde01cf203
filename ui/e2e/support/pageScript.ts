// Builds the export parts of exportEntry.ts into one script that defines `QuexExport` in a page.
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { build } from "vite";

const ROOT = new URL("../..", import.meta.url).pathname;

export async function exportPartsScript(): Promise<string> {
  const cache = join(ROOT, "node_modules/.cache");
  mkdirSync(cache, { recursive: true });
  const outDir = mkdtempSync(join(cache, "quex-export-parts-"));
  try {
    await build({
      configFile: false,
      root: ROOT,
      logLevel: "warn",
      build: {
        outDir,
        emptyOutDir: true,
        minify: false,
        lib: { entry: "e2e/support/exportEntry.ts", formats: ["iife"], name: "QuexExport", fileName: () => "parts.js" },
      },
    });
    return readFileSync(join(outDir, "parts.js"), "utf8");
  } finally {
    rmSync(outDir, { recursive: true, force: true });
  }
}
