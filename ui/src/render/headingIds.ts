// Which ids a heading may carry: shared by the parser, which writes them, and the sanitizer, which
// keeps them. Free of the page, so that the parser can run away from it.

const SLUG_ID = /^[\p{L}\p{N}-]+$/u;

// Every element id is also a window property unless the window has one of that name, so no id or
// name may be a global that the page, the host's bridge or a bundled library reads and may lack.
export const READ_GLOBALS: ReadonlySet<string> = new Set([
  "quex",
  "webkit",
  "__quexEmit",
  "__quexTestImport",
  "__QUEX_LANG__",
  "require",
  "global",
  "module",
  "exports",
  "define",
  "process",
  "cytoscape",
]);

/**
 * Whether a heading may carry `id`: a lower-case id of our slug form that names no global anyone
 * reads. Headings take no part in `document.<name>` access, so document property names are fine.
 */
export function isSafeHeadingId(id: string): boolean {
  // Lower case also keeps out the EventTarget and Object members that named access would hide
  // (toString, addEventListener …); `constructor` is Window.prototype's own, which wins.
  return SLUG_ID.test(id) && id === id.toLowerCase() && !READ_GLOBALS.has(id);
}
