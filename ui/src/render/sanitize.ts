// The sanitizer: DOMPurify with the pipeline's one policy.
import DOMPurify, { type Config, type UponSanitizeAttributeHookEvent } from "dompurify";

const POLICY: Config = {
  ADD_ATTR: ["target", "data-mermaid", "data-src", "id"],
  FORBID_TAGS: ["script", "iframe", "object", "embed", "form", "style"],
  FORBID_ATTR: ["onerror", "onload", "onclick", "onmouseover"],
  ALLOW_DATA_ATTR: true,
};

const HEADING = /^h[1-6]$/;
const HTML_NS = "http://www.w3.org/1999/xhtml";
const SLUG_ID = /^[\p{L}\p{N}-]+$/u;

// Every element id is also a window property unless the window has one of that name, so no id or
// name may be a global that the page, the host's bridge or a bundled library reads and may lack.
const READ_GLOBALS = new Set([
  "quex", "webkit", "__quexEmit", "__quexTestImport", "__QUEX_LANG__",
  "require", "global", "module", "exports", "define", "process", "cytoscape",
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

/**
 * DOMPurify drops every id or name that is also a document or form property. A heading never
 * stands in for `document.<name>` (only forms, images, embeds, objects and frames do), so a
 * heading keeps an id that `isSafeHeadingId` allows; every other id and name keeps the full check,
 * and none may name a global the page reads.
 */
export function checkNamedProperty(node: Element, event: UponSanitizeAttributeHookEvent): void {
  if (event.attrName !== "id" && event.attrName !== "name") return;
  if (READ_GLOBALS.has(event.attrValue)) {
    event.keepAttr = false;
    return;
  }
  const heading = node.namespaceURI === HTML_NS && HEADING.test(node.localName);
  if (heading && event.attrName === "id" && isSafeHeadingId(event.attrValue)) event.forceKeepAttr = true;
}

// Our own instance, so that the hook sees only this policy's runs (Mermaid hooks the shared one).
const purifier = DOMPurify(window);
purifier.addHook("uponSanitizeAttribute", checkNamedProperty);

/** The HTML with everything executable removed (classes, ids, data- attributes, KaTeX and SVG kept). */
export function sanitizeHtml(html: string): string {
  return purifier.sanitize(html, POLICY);
}
