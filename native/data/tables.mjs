// @ts-check
// The shared tables of this folder as the test servers use them: the same rows the host is built from.
import { readFileSync } from "node:fs";

/** @param {string} name */
function table(name) {
  return JSON.parse(readFileSync(new URL(name, import.meta.url), "utf8"));
}

/**
 * The content policy the host sends: each directive's name and sources, joined as the header holds them.
 * @returns {string}
 */
export function contentPolicy() {
  /** @type {{ directives: { name: string, sources: string[] }[] }} */
  const { directives } = table("./content_policy.json");
  return directives.map((d) => [d.name, ...d.sources].join(" ")).join("; ");
}

/**
 * Media types by extension (lower case, no dot).
 * @returns {Map<string, string>}
 */
export function mediaTypes() {
  /** @type {{ types: { extension: string, type: string }[] }} */
  const { types } = table("./media_types.json");
  return new Map(types.map((t) => [t.extension, t.type]));
}
