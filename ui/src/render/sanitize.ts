// The sanitizer: DOMPurify with the pipeline's one policy.
import DOMPurify, { type Config, type UponSanitizeAttributeHookEvent } from "dompurify";
import { isForeignTagName } from "./foreignTags";
import { READ_GLOBALS, isSafeHeadingId } from "./headingIds";

const HEADING = /^h[1-6]$/;
const HTML_NS = "http://www.w3.org/1999/xhtml";

const ADDED_ATTRS = new Set(["target", "data-mermaid", "data-src", "id"]);

// The elements DOMPurify is asking about: its tag and attribute checks are given names only, and
// an inert element is told apart by the element itself. Set by the hooks just before each check.
const asking: { element: Element | null; attributes: Element | null } = { element: null, attributes: null };

// A valid custom element name (DOMPurify's test): a letter, then at least one "-".
const CUSTOM_NAME = /^[a-z][.\w]*(-[.\w]+)+$/;

/**
 * Whether `node` is an HTML element that does nothing at all: one the engine does not know
 * (`<Warning>`, `<bab>`), or a custom element that no script has defined (`<responsive-image>`).
 * Neither has behaviour of its own, so only global attributes could matter on it.
 */
export function isInertElement(node: Node | null): node is Element {
  if (node === null || node.nodeType !== 1) return false;
  const element = node as Element;
  if (element.namespaceURI !== HTML_NS) return false;
  const kind = Object.prototype.toString.call(element);
  if (kind === "[object HTMLUnknownElement]") return true;
  const name = element.localName;
  return kind === "[object HTMLElement]" && CUSTOM_NAME.test(name) && window.customElements?.get(name) === undefined;
}

// Global attributes that act whatever the element (focus, editing, keys, pop-ups, slots, the
// patching linkage DOMPurify guards, fetches): never added here. For those on DOMPurify's own
// list (tabindex, popover, slot), its list decides, on every element alike.
const ACTING_GLOBALS = new Set([
  "is",
  "autofocus",
  "contenteditable",
  "popover",
  "inert",
  "nonce",
  "slot",
  "tabindex",
  "accesskey",
  "draggable",
  "for",
  "patchsrc",
  "writingsuggestions",
  "autocorrect",
  "autocapitalize",
  "enterkeyhint",
  "inputmode",
  "virtualkeyboardpolicy",
  "anchor",
  "exportparts",
  "part",
  "itemid",
  "itemtype",
  "attributionsrc",
  "ping",
]);
// Plain names only: nothing namespaced (xlink:, xml:, xmlns), no event handler.
const PLAIN_NAME = /^[a-z_][a-z0-9_.-]*$/;

/**
 * Attributes kept beyond DOMPurify's list, with their values still checked as DOMPurify checks
 * addresses: the ones the pipeline writes, and on inert elements and `<pre>` (which has none that
 * act) any plain name that is not an event handler or a global attribute that acts.
 */
function addedAttribute(name: string, tag: string): boolean {
  if (ADDED_ATTRS.has(name)) return true;
  const host = asking.attributes;
  if (host === null || host.localName !== tag) return false;
  const plain = PLAIN_NAME.test(name) && !name.startsWith("on") && !ACTING_GLOBALS.has(name);
  return plain && ((host.namespaceURI === HTML_NS && tag === "pre") || isInertElement(host));
}

/** Elements kept beyond DOMPurify's list: inert ones, and comments (CDATA and the like read as comments). */
function addedTag(tag: string): boolean {
  if (tag === "#comment") return true;
  const element = asking.element;
  return element !== null && element.localName === tag && isInertElement(element);
}

const POLICY: Config = {
  ADD_TAGS: addedTag,
  ADD_ATTR: addedAttribute,
  FORBID_TAGS: ["script", "iframe", "object", "embed", "form", "style"],
  FORBID_ATTR: ["onerror", "onload", "onclick", "onmouseover"],
  ALLOW_DATA_ATTR: true,
  // Comments and the like before any element belong in the body too, not before the document.
  FORCE_BODY: true,
};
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

// DOMPurify trims every attribute value; a title may span lines and start or end with a break.
const untrimmedTitles = new WeakMap<Element, string>();

function noteTitle(node: Element): void {
  asking.attributes = node;
  const title = node.nodeType === 1 ? node.getAttribute("title") : null;
  if (title !== null && title !== title.trim()) untrimmedTitles.set(node, title);
}

function restoreTitle(node: Element): void {
  asking.attributes = null;
  const title = untrimmedTitles.get(node);
  if (title !== undefined && node.getAttribute("title") === title.trim()) node.setAttribute("title", title);
}

// The HTML parser drops one line break right after <pre>, <textarea> and <listing>; a serializer
// that does not write an extra one there loses a line each time the HTML is parsed again.
const LEADING_BREAK_HOSTS = new Set(["pre", "textarea", "listing"]);
let serializerKeepsLeadingBreak: boolean | null = null;

function keepLeadingBreak(node: Node): void {
  const parent = node.parentNode;
  if (node.nodeType !== 3 || parent === null || parent.firstChild !== node || !node.nodeValue?.startsWith("\n")) return;
  const host = parent as Element;
  if (host.nodeType !== 1 || host.namespaceURI !== HTML_NS || !LEADING_BREAK_HOSTS.has(host.localName)) return;
  if (serializerKeepsLeadingBreak === null) {
    const probe = document.createElement("pre");
    probe.textContent = "\nx";
    serializerKeepsLeadingBreak = probe.outerHTML === "<pre>\n\nx</pre>";
  }
  if (!serializerKeepsLeadingBreak) node.nodeValue = `\n${node.nodeValue}`;
}

/**
 * An SVG or MathML name outside its drawing or formula (raw HTML such as a "<g>" line) is an
 * unknown HTML element, which DOMPurify removes with everything in it: its content stays instead.
 */
function unwrapStrayForeign(node: Node): void {
  const element = node as Element;
  if (node.nodeType !== 1 || element.namespaceURI !== HTML_NS || !isForeignTagName(element.localName)) return;
  element.replaceWith(...Array.from(element.childNodes));
}

// Our own instance, so that the hook sees only this policy's runs (Mermaid hooks the shared one).
const purifier = DOMPurify(window);
purifier.addHook("uponSanitizeElement", (node) => {
  asking.element = node as Element;
  unwrapStrayForeign(node);
});
purifier.addHook("afterSanitizeElements", (node) => {
  asking.element = null;
  // A node's children are walked after it, once anything removed before them is gone: a text
  // node that is first in its element when its turn comes stays first.
  keepLeadingBreak(node);
});
purifier.addHook("beforeSanitizeAttributes", noteTitle);
purifier.addHook("uponSanitizeAttribute", checkNamedProperty);
purifier.addHook("afterSanitizeAttributes", restoreTitle);

/** The HTML with everything executable removed (classes, ids, data- attributes, KaTeX and SVG kept). */
export function sanitizeHtml(html: string): string {
  // DOMPurify reads empty input as an empty comment, which this policy would keep.
  if (html === "") return "";
  return purifier.sanitize(html, POLICY);
}
