// The export stylesheet: the page's own style sheets, rule by rule, as the browser serialises them.
import mediaTypes from "../../../native/data/media_types.json";
import { bytesToBase64 } from "./channel";

/** Where the style sheets come from: the page's document, or a stand-in with the same shape. */
export interface StyleSheetSource {
  readonly styleSheets: ArrayLike<{ readonly cssRules: ArrayLike<{ readonly cssText: string }> }>;
}

/**
 * Every readable style sheet of `doc` in document order, each sheet's rules joined by line
 * breaks and the sheets put together with nothing between them. Unreadable sheets are skipped.
 */
export function collectPageCss(doc: StyleSheetSource = document): string {
  let css = "";
  for (const sheet of Array.from(doc.styleSheets)) {
    try {
      css += Array.from(sheet.cssRules, (rule) => rule.cssText).join("\n");
    } catch {
      // A sheet from another origin refuses its rules; nothing of it can be exported.
    }
  }
  return css;
}

/** Reads a file of the page's own origin as a data URL; null when it cannot be read. */
export type DataUrlFetcher = (url: string) => Promise<string | null>;

// Fonts and pictures are what a style sheet's url() names; the host serves them with these types.
const MIME_BY_EXTENSION = new Map(
  mediaTypes.types.filter((row) => row.kind !== "page").map((row) => [row.extension, row.type]),
);

/** The type a data URL of `url` declares: by its extension, else what the server said. */
export function dataMime(url: string, served: string | null): string {
  const ext = /\.([a-z0-9]+)(?:[?#]|$)/i.exec(new URL(url, "http://x/").pathname)?.[1]?.toLowerCase() ?? "";
  return MIME_BY_EXTENSION.get(ext) ?? served?.split(";")[0]?.trim() ?? "application/octet-stream";
}

/** The page's fetcher: the file through fetch(), its bytes in base64. */
export const fetchDataUrl: DataUrlFetcher = async (url) => {
  try {
    const response = await fetch(url);
    if (!response.ok) return null;
    const bytes = new Uint8Array(await response.arrayBuffer());
    return `data:${dataMime(url, response.headers.get("content-type"))};base64,${bytesToBase64(bytes)}`;
  } catch {
    return null;
  }
};

// ---- Text of declarations -------------------------------------------------------------------

/** `text` split at `sep` where it stands outside quotes, parentheses and brackets. */
export function splitTopLevel(text: string, sep: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let quote: string | null = null;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote !== null) {
      if (c === "\\") i++;
      else if (c === quote) quote = null;
    } else if (c === '"' || c === "'") quote = c;
    else if (c === "\\") i++;
    else if (c === "(" || c === "[") depth++;
    else if (c === ")" || c === "]") depth = Math.max(0, depth - 1);
    else if (c === sep && depth === 0) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(text.slice(start));
  return parts;
}

const CSS_URL = /url\(\s*(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|([^)\s]*))\s*\)/gi;

// Image functions whose plain strings fetch without the `url(` spelling.
const STRING_FETCHERS = /(?:^|[^\w-])(?:-webkit-)?(?:image-set|image|cross-fade)\(/i;

function unescapeCss(ref: string): string {
  return ref.replace(/\\(.)/g, "$1");
}

/** Every `url(…)` reference of a CSS text, unquoted, in order. */
export function cssUrls(text: string): string[] {
  return Array.from(text.matchAll(CSS_URL), (m) => unescapeCss(m[1] ?? m[2] ?? m[3] ?? ""));
}

/** What becomes of one reference: the text it is replaced by, or null to drop its declaration. */
export type UrlDecision = (ref: string) => string | null;

/**
 * The declarations of `block` (the inside of a rule's braces) with every url replaced by its
 * decision; a declaration holding a url decided null, or an image function, is dropped whole.
 */
export function embedUrls(block: string, decide: UrlDecision): string {
  const kept: string[] = [];
  for (const declaration of splitTopLevel(block, ";")) {
    if (declaration.trim() === "") continue;
    // Outside strings, an escape could spell "url(" so that no pattern sees it: such a declaration goes.
    if (/\\/.test(declaration.replace(/"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'/g, ""))) continue;
    if (!/url\(/i.test(declaration)) {
      kept.push(declaration.trim());
      continue;
    }
    if (STRING_FETCHERS.test(declaration)) continue;
    let dropped = false;
    const rewritten = declaration.replace(CSS_URL, (_all, dq?: string, sq?: string, bare?: string) => {
      const to = decide(unescapeCss(dq ?? sq ?? bare ?? ""));
      if (to === null) dropped = true;
      return `url("${(to ?? "").replace(/["\\\n]/g, (c) => (c === "\n" ? "\\a " : `\\${c}`))}")`;
    });
    if (!dropped) kept.push(rewritten.trim());
  }
  return kept.join("; ");
}

/** The chosen source of a font face's `src`: the first woff2 entry, else the first with a url. */
export function pickFontSource(src: string): { ref: string; format: string | null } | null {
  const entries = splitTopLevel(src, ",").map((entry) => {
    const ref = cssUrls(entry)[0] ?? null;
    const format = /format\(\s*["']?([\w-]+)["']?\s*\)/i.exec(entry)?.[1]?.toLowerCase() ?? null;
    return { ref, format };
  });
  const woff2 = entries.find((e) => e.ref !== null && (e.format === "woff2" || /\.woff2(?:[?#]|$)/i.test(e.ref)));
  const chosen = woff2 ?? entries.find((e) => e.ref !== null);
  return chosen && chosen.ref !== null ? { ref: chosen.ref, format: woff2 ? "woff2" : chosen.format } : null;
}

// ---- Whose references -----------------------------------------------------------------------

/** How a reference of the stylesheet is treated: kept as it is, fetched and embedded, or dropped. */
export type UrlKind = "keep" | "embed" | "drop";

/**
 * Data URLs and references into the document itself stay; references to the page's own origin
 * (`pageUrl`'s scheme and host, resolved against the sheet's `base`) are embedded; anything else
 * would reach outside the file or nowhere, and goes.
 */
export function urlKind(ref: string, base: string, pageUrl: string): UrlKind {
  const text = ref.trim();
  if (/^data:/i.test(text) || text.startsWith("#")) return "keep";
  let url: URL;
  let page: URL;
  try {
    page = new URL(pageUrl);
    url = new URL(text, base);
  } catch {
    return "drop";
  }
  if (url.protocol === "data:" || url.protocol === "blob:") return "drop";
  // Custom schemes have no origin to compare; scheme and host say the same.
  return url.protocol === page.protocol && url.host === page.host ? "embed" : "drop";
}

// ---- Rules the file needs -------------------------------------------------------------------

// States the file reaches only by the reader's hand, and parts no selector matching can find.
const DYNAMIC_PARTS =
  /::?(?:-[\w-]+|before|after|first-line|first-letter|selection|placeholder|marker|backdrop|hover|focus|focus-visible|focus-within|active|visited|link|any-link|target)(?![\w-])(?:\([^)]*\))?|\[open\]/gi;

// The tags, classes and ids of a page, gathered once: a selector whose last compound names one
// the page lacks matches nothing, and asking the engine would walk the whole page to learn that
// (for every rule of the formula library's sheet, on a long document).
const NAMES = new WeakMap<ParentNode, Set<string>>();

function namesIn(page: ParentNode): Set<string> {
  let names = NAMES.get(page);
  if (!names) {
    names = new Set();
    for (const el of Array.from(page.querySelectorAll("*"))) {
      names.add(el.localName.toLowerCase());
      if (el.id) names.add(`#${el.id}`);
      for (const c of Array.from(el.classList)) names.add(`.${c}`);
    }
    NAMES.set(page, names);
  }
  return names;
}

/** True when the last compound of a selector names a tag, class or id that `present` lacks. */
export function cannotMatch(selector: string, present: ReadonlySet<string>): boolean {
  // Escapes, attribute tests and functional parts are left to the engine.
  if (/[\\[(]/.test(selector)) return false;
  const last =
    selector
      .split(/[\s>+~]+/)
      .filter(Boolean)
      .pop() ?? "";
  for (const m of last.matchAll(/([.#]?)(-?[A-Za-z_][\w-]*)/g)) {
    const name = m[1] === "" ? m[2].toLowerCase() : m[1] + m[2];
    if (m[1] === "" && m.index !== 0) continue;
    if (!present.has(name)) return true;
  }
  return false;
}

/**
 * True when some element of `page` could be styled by `selectorText` once the reader hovers,
 * opens or selects; selectors the engine cannot test are kept.
 */
export function selectorNeeded(selectorText: string, page: ParentNode): boolean {
  const present = namesIn(page);
  for (const part of splitTopLevel(selectorText, ",")) {
    const stripped = part.replace(DYNAMIC_PARTS, "").trim();
    if (cannotMatch(stripped, present)) continue;
    try {
      if (page.querySelector(stripped === "" ? "*" : stripped) !== null) return true;
    } catch {
      return true;
    }
  }
  return false;
}

interface RuleLike {
  readonly cssText: string;
  readonly type?: number;
}

function has<K extends string>(rule: object, key: K): rule is Record<K, unknown> {
  return key in rule;
}

function rulesOf(holder: unknown): RuleLike[] {
  try {
    if (typeof holder !== "object" || holder === null || !has(holder, "cssRules")) return [];
    const rules = holder.cssRules;
    return rules && typeof rules === "object" && "length" in rules ? Array.from(rules as ArrayLike<RuleLike>) : [];
  } catch {
    // A sheet from another origin refuses its rules; nothing of it can be exported.
    return [];
  }
}

const FONT_FACE_RULE = 5;
const IMPORT_RULE = 3;
const PAGE_RULE = 6;
const KEYFRAMES_RULE = 7;

function blockOf(cssText: string): string {
  const open = cssText.indexOf("{");
  const close = cssText.lastIndexOf("}");
  return open < 0 || close < open ? "" : cssText.slice(open + 1, close);
}

function declarationValue(block: string, name: string): string | null {
  for (const d of splitTopLevel(block, ";")) {
    const colon = d.indexOf(":");
    if (colon > 0 && d.slice(0, colon).trim().toLowerCase() === name) return d.slice(colon + 1).trim();
  }
  return null;
}

function unquote(name: string): string {
  return name.trim().replace(/^(["'])(.*)\1$/, "$2");
}

/** A font face or a style rule kept for the file, with the base its references resolve against. */
type Kept =
  | { kind: "text"; text: string; base: string }
  | { kind: "font"; family: string; block: string; base: string }
  | { kind: "keyframes"; name: string; text: string; base: string }
  | { kind: "group"; head: string; inner: Kept[] };

function keptRules(rules: RuleLike[], base: string, page: ParentNode): Kept[] {
  const kept: Kept[] = [];
  for (const rule of rules) {
    if (rule.type === FONT_FACE_RULE) {
      const block = blockOf(rule.cssText);
      kept.push({ kind: "font", family: unquote(declarationValue(block, "font-family") ?? ""), block, base });
    } else if (rule.type === IMPORT_RULE) {
      const sheet = has(rule, "styleSheet") ? rule.styleSheet : null;
      const href =
        sheet && typeof sheet === "object" && has(sheet, "href") && typeof sheet.href === "string" ? sheet.href : base;
      kept.push(...keptRules(rulesOf(sheet), href, page));
    } else if (rule.type === PAGE_RULE) {
      kept.push({ kind: "text", text: rule.cssText, base });
    } else if (rule.type === KEYFRAMES_RULE) {
      kept.push({ kind: "keyframes", name: has(rule, "name") ? String(rule.name) : "", text: rule.cssText, base });
    } else if (has(rule, "selectorText") && typeof rule.selectorText === "string") {
      if (selectorNeeded(rule.selectorText, page)) kept.push({ kind: "text", text: rule.cssText, base });
    } else if (has(rule, "cssRules")) {
      const inner = keptRules(rulesOf(rule), base, page);
      if (inner.length > 0)
        kept.push({ kind: "group", head: rule.cssText.slice(0, rule.cssText.indexOf("{")).trim(), inner });
    } else {
      kept.push({ kind: "text", text: rule.cssText, base });
    }
  }
  return kept;
}

function flatText(kept: Kept[]): string {
  return kept.map((k) => (k.kind === "text" ? k.text : k.kind === "group" ? flatText(k.inner) : "")).join("\n");
}

// A family is used when a kept rule names it: the formulas' classes name each face they draw with.
function familyUsed(family: string, css: string): boolean {
  const escaped = family.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  return new RegExp(`(?:^|[\\s,:"'])${escaped}(?:["',;\\s}!]|$)`, "i").test(css);
}

/** A face as the page's font set knows it (`document.fonts`), with whether the page has used it. */
export interface LiveFace {
  readonly family: string;
  readonly weight: string;
  readonly style: string;
  readonly status: string;
}

const BOLD = /\b(?:bold|bolder|[6-9]00)\b/i;
const ITALIC = /\b(?:italic|oblique)\b/i;

/**
 * True when a face is worth embedding for `css`, the kept rules: its family is named there, and
 * a bold or italic face only when some kept rule asks for bold or italic type. The formulas set
 * their own weight and style by class (their font shorthand resets what surrounds them).
 */
export function faceUsed(face: { family: string; weight: string; style: string }, css: string): boolean {
  if (!familyUsed(face.family, css)) return false;
  const asked = (names: string, pattern: RegExp) =>
    new RegExp(`(?:${names})\\s*:[^;}]*?${pattern.source}`, "i").test(css);
  if (BOLD.test(face.weight) && !asked("font-weight|font", BOLD)) return false;
  if (ITALIC.test(face.style) && !asked("font-style|font", ITALIC)) return false;
  return true;
}

function faceKey(face: { family: string; weight: string; style: string }): string {
  const bold = BOLD.test(face.weight) ? "bold" : "normal";
  const italic = ITALIC.test(face.style) ? "italic" : "normal";
  return `${unquote(face.family).toLowerCase()} ${bold} ${italic}`;
}

/**
 * As `faceUsed`, but where the page has drawn with some face of the family (the article on
 * screen is laid out whole), exactly the faces it drew with are taken.
 */
export function faceWanted(
  face: { family: string; weight: string; style: string },
  css: string,
  live: LiveFace[],
): boolean {
  if (!faceUsed({ ...face, weight: "400", style: "normal" }, css)) return false;
  const family = unquote(face.family).toLowerCase();
  const drawn = live.filter(
    (f) => unquote(f.family).toLowerCase() === family && (f.status === "loaded" || f.status === "loading"),
  );
  if (drawn.length === 0) return faceUsed(face, css);
  return drawn.some((f) => faceKey(f) === faceKey(face));
}

/** The sheets of the document to read, with the base their references resolve against. */
export interface SheetSource {
  readonly baseURI: string;
  readonly styleSheets: ArrayLike<object>;
}

// Style sheets inside drawn diagrams are part of the drawings, which the file carries itself.
function isPageSheet(sheet: object): boolean {
  const owner = has(sheet, "ownerNode") ? sheet.ownerNode : null;
  return !(
    owner &&
    typeof owner === "object" &&
    has(owner, "closest") &&
    typeof owner.closest === "function" &&
    owner.closest("svg")
  );
}

/**
 * The stylesheet of an exported file: the page's rules that can style something of `page` (the
 * file's own document), in order, without the dark theme's, and the font faces of the families
 * those rules name (as far as `live`, the page's font set, tells: the faces it drew with), each
 * with one source embedded as a data URL (woff2 where there is one).
 * Every `url(` is embedded when it points at the page's own origin, kept when it is a data URL
 * or a reference into the file, and dropped with its declaration otherwise.
 */
export async function exportStylesheet(
  source: SheetSource,
  page: ParentNode,
  fetchData: DataUrlFetcher,
  live: LiveFace[] = [],
): Promise<string> {
  const pageUrl = source.baseURI;
  const kept: Kept[] = [];
  for (const sheet of Array.from(source.styleSheets).filter(isPageSheet)) {
    const href = has(sheet, "href") && typeof sheet.href === "string" ? sheet.href : pageUrl;
    kept.push(...keptRules(rulesOf(sheet), href, page));
  }
  const usedCss = flatText(kept);
  const fetched = new Map<string, Promise<string | null>>();
  const fetchOnce = (url: string) => {
    let pending = fetched.get(url);
    if (pending === undefined) {
      pending = fetchData(url);
      fetched.set(url, pending);
    }
    return pending;
  };
  const embedded = new Map<string, string | null>();
  const resolveAll = async (refs: [string, string][]) => {
    for (const [ref, base] of refs) {
      const key = `${base}\n${ref}`;
      if (embedded.has(key)) continue;
      const kind = urlKind(ref, base, pageUrl);
      embedded.set(key, kind === "keep" ? ref : kind === "embed" ? await fetchOnce(new URL(ref, base).href) : null);
    }
  };
  const decide =
    (base: string): UrlDecision =>
    (ref) =>
      embedded.get(`${base}\n${ref}`) ?? null;

  const write = async (items: Kept[]): Promise<string[]> => {
    const out: string[] = [];
    for (const k of items) {
      if (k.kind === "group") {
        const inner = await write(k.inner);
        if (inner.length > 0) out.push(`${k.head} {\n${inner.join("\n")}\n}`);
      } else if (k.kind === "keyframes") {
        // Kept for the animations the kept rules name; a reference inside one drops it.
        if (familyUsed(k.name, usedCss) && !/url\(/i.test(k.text)) out.push(k.text);
      } else if (k.kind === "font") {
        const face = {
          family: k.family,
          weight: declarationValue(k.block, "font-weight") ?? "",
          style: declarationValue(k.block, "font-style") ?? "",
        };
        if (!faceWanted(face, usedCss, live)) continue;
        const chosen = pickFontSource(declarationValue(k.block, "src") ?? "");
        if (chosen === null) continue;
        await resolveAll([[chosen.ref, k.base]]);
        const data = decide(k.base)(chosen.ref);
        if (data === null) continue;
        const rest = splitTopLevel(k.block, ";").filter((d) => d.trim() !== "" && !/^\s*src\s*:/i.test(d));
        const format = chosen.format ? ` format("${chosen.format}")` : "";
        out.push(
          `@font-face { ${[...rest.map((d) => d.trim()), `src: url("${data.replace(/["\\\n]/g, "")}")${format}`].join("; ")}; }`,
        );
      } else if (!/url\(|\\/i.test(k.text)) {
        out.push(k.text);
      } else if (k.text.trimStart().startsWith("@")) {
        // Pages and keyframes hold blocks in blocks; none of ours has a reference, so one that does goes.
        continue;
      } else {
        const block = blockOf(k.text);
        await resolveAll(cssUrls(block).map((ref) => [ref, k.base]));
        const head = k.text.slice(0, k.text.indexOf("{")).trim();
        const body = embedUrls(block, decide(k.base));
        if (body !== "") out.push(`${head} { ${body}; }`);
      }
    }
    return out;
  };
  return (await write(kept)).join("\n");
}
