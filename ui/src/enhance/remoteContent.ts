// Keeps rendered content from reaching remote addresses before the enhancement decides about its images.
import type { Wording } from "../i18n";
import { labelControls } from "./labels";
import { setTextDirections } from "./direction";
import { inlineImageRefusal } from "./inlineImages";
import { dropRefusedInlineImages } from "./inlineSources";
import { boxTableParts } from "./tableParts";

/**
 * Where an `img` reference waits until the enhancement reads it: a live `img` with a `src` is
 * fetched at once, before the enhancement could block it or replace it by the asset's data URL.
 */
export const HELD_SRC_ATTR = "data-qx-src";

/** What the neutralising step needs to know. */
export interface RemotePolicy {
  /** Remote images may load; only image references that the enhancement resolves are held. */
  allowRemoteImages: boolean;
  /** The page address that relative references resolve against. */
  baseUrl: string;
}

const SVG_NS = "http://www.w3.org/2000/svg";

// Attributes that fetch an image or media file on their own, whatever the element.
const FETCHING_ATTRS = ["srcset", "imagesrcset", "poster", "background", "lowsrc", "dynsrc", "ping"];

// Anything that can name a resource in CSS (an escape may spell any of these) other than a
// reference into the page itself; checked on the raw text first so that clean styles cost nothing.
const CSS_SUSPECT = /url\(\s*(?!["']?#)|image\(|image-set\(|cross-fade\(|element\(|src\(|@import|@font-face|\\/i;

const CSS_URL = /url\(\s*(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|([^)\s]*))\s*\)/gi;

// Image functions whose string arguments fetch without the `url(` spelling (and `element(`, which
// draws another element: never wanted from a drawing).
const CSS_IMAGE_FUNCTION = /(?:^|[^\w-])(?:-webkit-)?(?:image-set|image|cross-fade|element|src)\(/i;

/** True when the text is a data: or blob: address, which never leaves the page. */
export function isInlineAddress(ref: string): boolean {
  return /^\s*(?:data|blob):/i.test(ref);
}

/** True when `ref` is an http(s) address outside the page's own origin, resolved against `baseUrl`. */
export function isRemoteAddress(ref: string, baseUrl: string): boolean {
  const text = ref.trim();
  if (text === "" || text.startsWith("#")) return false;
  let url: URL;
  let base: URL;
  try {
    base = new URL(baseUrl);
    url = new URL(text, base);
  } catch {
    // A reference the browser cannot resolve is not fetched either.
    return false;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return false;
  return url.origin !== base.origin;
}

/** True when a CSS value would fetch something from outside the page. */
export function cssValueIsRemote(value: string, baseUrl: string): boolean {
  if (!CSS_SUSPECT.test(value)) return false;
  if (CSS_IMAGE_FUNCTION.test(value) || /\\/.test(value)) return true;
  for (const m of value.matchAll(CSS_URL)) {
    const ref = m[1] ?? m[2] ?? m[3] ?? "";
    if (isRemoteAddress(ref, baseUrl)) return true;
  }
  return false;
}

// Removes the declarations of a style that would fetch from outside the page.
function scrubDeclarations(style: CSSStyleDeclaration, baseUrl: string): void {
  const names: string[] = [];
  for (let i = 0; i < style.length; i++) names.push(style.item(i));
  for (const name of names) {
    if (cssValueIsRemote(style.getPropertyValue(name), baseUrl)) style.removeProperty(name);
  }
}

function scrubStyleAttribute(el: Element, baseUrl: string): void {
  const text = el.getAttribute("style") ?? "";
  if (!CSS_SUSPECT.test(text)) return;
  const style = "style" in el && el.style instanceof CSSStyleDeclaration ? el.style : null;
  if (style === null) {
    el.removeAttribute("style");
    return;
  }
  scrubDeclarations(style, baseUrl);
  // What the CSS parser dropped as invalid could still be re-read differently later; keep only its output.
  if (cssValueIsRemote(el.getAttribute("style") ?? "", baseUrl)) el.removeAttribute("style");
}

function scrubRules(rules: CSSRuleList, baseUrl: string): string[] {
  const kept: string[] = [];
  for (const rule of Array.from(rules)) {
    if (rule instanceof CSSImportRule) continue;
    if (rule instanceof CSSFontFaceRule) {
      if (!cssValueIsRemote(rule.style.getPropertyValue("src"), baseUrl)) kept.push(rule.cssText);
      continue;
    }
    if (rule instanceof CSSStyleRule) scrubDeclarations(rule.style, baseUrl);
    if (rule instanceof CSSGroupingRule) {
      const inner = scrubRules(rule.cssRules, baseUrl);
      const head = rule.cssText.slice(0, rule.cssText.indexOf("{"));
      kept.push(`${head}{\n${inner.join("\n")}\n}`);
      continue;
    }
    kept.push(rule.cssText);
  }
  return kept;
}

// Style sheets occur only in drawn diagrams; the browser's own parser reads them, so escapes and
// comments cannot hide an address from the check.
function scrubStyleElement(el: Element, baseUrl: string): void {
  const text = el.textContent ?? "";
  if (!CSS_SUSPECT.test(text)) return;
  let sheet: CSSStyleSheet;
  try {
    sheet = new CSSStyleSheet();
    sheet.replaceSync(text);
  } catch {
    el.textContent = "";
    return;
  }
  const cleaned = scrubRules(sheet.cssRules, baseUrl).join("\n");
  el.textContent = cssValueIsRemote(cleaned, baseUrl) ? "" : cleaned;
}

function holdImage(img: Element, policy: RemotePolicy): void {
  img.removeAttribute(HELD_SRC_ATTR);
  const src = img.getAttribute("src");
  // An inline image the limits refuse is held too: the enhancement shows why in its place.
  if (src === null || (isInlineAddress(src) && inlineImageRefusal(src) === null)) return;
  // Plain http images are held even when remote images are allowed: the page's policy lets only
  // https ones in, and the enhancement says so in their place.
  if (policy.allowRemoteImages && /^https:/i.test(src)) return;
  img.setAttribute(HELD_SRC_ATTR, src);
  img.removeAttribute("src");
}

function isSvgLink(el: Element): boolean {
  return el.namespaceURI === SVG_NS && el.localName === "a";
}

// Everything except `img` (held for the enhancement) and `style`, for remote images being off.
function scrubElement(el: Element, baseUrl: string): void {
  for (const name of FETCHING_ATTRS) el.removeAttribute(name);
  // `src` of anything but `img` (held already): inputs of type image, media, MathML glyphs.
  if (el.localName !== "img" && isRemoteAddress(el.getAttribute("src") ?? "", baseUrl)) el.removeAttribute("src");
  if (el.localName === "object" && isRemoteAddress(el.getAttribute("data") ?? "", baseUrl)) el.removeAttribute("data");
  if (el.namespaceURI !== SVG_NS) return;
  for (const attr of Array.from(el.attributes)) {
    const isHref = attr.localName === "href";
    if (isHref && !isSvgLink(el) && isRemoteAddress(attr.value, baseUrl)) el.removeAttributeNode(attr);
    else if (!isHref && attr.value.includes("(") && cssValueIsRemote(attr.value, baseUrl)) el.removeAttributeNode(attr);
  }
}

/**
 * Prepares detached content (parsed in an inert template) for the page: image references are held
 * back for the enhancement (inline ones only when the image limits refuse them, and anything else
 * naming such an image is removed) and, while remote images are off, every other attribute or
 * style that would fetch from outside the page is removed.
 */
export function neutralizeRemoteContent(root: ParentNode, policy: RemotePolicy): void {
  for (const img of Array.from(root.querySelectorAll("img"))) holdImage(img, policy);
  dropRefusedInlineImages(root);
  if (policy.allowRemoteImages) return;
  const { baseUrl } = policy;
  for (const el of Array.from(root.querySelectorAll("[style]"))) scrubStyleAttribute(el, baseUrl);
  for (const el of Array.from(root.querySelectorAll("style"))) scrubStyleElement(el, baseUrl);
  const fetchers = "[srcset],[imagesrcset],[poster],[background],[lowsrc],[dynsrc],[ping],[src],object,svg *";
  for (const el of Array.from(root.querySelectorAll(fetchers))) scrubElement(el, baseUrl);
}

/**
 * Parses `html` in an inert template, so nothing in it is fetched yet, joins the text the parser
 * cut into pieces, neutralises it, lets each text block take its own direction and boxes the
 * later parts of long tables; with `words`, the viewer's own controls in it are worded in the
 * reader's language. The fragment is ready to be put into the page.
 */
export function prepareContent(
  html: string,
  policy: RemotePolicy,
  doc: Document = document,
  words?: Pick<Wording, "text">,
): DocumentFragment {
  const template = doc.createElement("template");
  template.innerHTML = html;
  // The HTML parser cuts long text into nodes of 65,536 characters; WebKit breaks a long word
  // that spans several of them many times slower (a 2 MB token: 24 s instead of 1.3 s).
  template.content.normalize();
  neutralizeRemoteContent(template.content, policy);
  setTextDirections(template.content);
  boxTableParts(template.content);
  if (words) labelControls(template.content, words);
  return template.content;
}
