// The page's layers import only the layers below them (the table is layers.mjs, which ESLint reads too): read
// from every source file's import specifiers, so a new import across the rule fails here.
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join, relative, sep } from "node:path";
import { describe, expect, it } from "vitest";

import { MAY_IMPORT } from "../layers.mjs";

const SRC = join(dirname(new URL(import.meta.url).pathname), "..", "src");

// The data tables the host builds from too: any layer may read them.
const SHARED_DATA = join(SRC, "..", "..", "native", "data");

// The layer of a path below src/: its folder, or the file's own name at the top.
function layerOf(path: string): string {
  if (path.startsWith(SHARED_DATA + sep) && path.endsWith(".json")) return "data";
  const [first] = relative(SRC, path).split(sep);
  return first.replace(/\.(d\.)?tsx?$/, "");
}

// Relative specifiers of static, bare and dynamic imports, re-exports and worker addresses.
function relativeImports(text: string): string[] {
  const found = text.matchAll(/(?:\bfrom\s+|\bimport\s*\(?\s*|new URL\(\s*)["'](\.[^"']*)["']/g);
  return Array.from(found, (m) => m[1]);
}

const sources = readdirSync(SRC, { recursive: true, encoding: "utf8" })
  .filter((name) => /\.tsx?$/.test(name))
  .map((name) => join(SRC, name));

/** Every import from one layer into another, as "from → to (file)". */
function crossings(): { from: string; to: string; file: string }[] {
  return sources.flatMap((file) =>
    relativeImports(readFileSync(file, "utf8"))
      .map((target) => ({ from: layerOf(file), to: layerOf(join(dirname(file), target)), file: relative(SRC, file) }))
      .filter(({ from, to }) => from !== to),
  );
}

describe("the page's layers", () => {
  it("knows the layer of every source file", () => {
    const unknown = [...new Set(sources.map(layerOf))].filter((layer) => !(layer in MAY_IMPORT));
    expect(unknown).toEqual([]);
  });

  it("imports only downwards", () => {
    const all = crossings();
    // The reader of imports must see the wiring, or the next check proves nothing.
    expect(all.some(({ from, to }) => from === "main" && to === "app")).toBe(true);
    const refused = all
      .filter(({ from, to }) => to !== "data" && !(MAY_IMPORT as Record<string, string[]>)[from]?.includes(to))
      .map(({ from, to, file }) => `${from} → ${to} (${file})`);
    expect(refused).toEqual([]);
  });
});
