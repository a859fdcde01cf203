// Keeps a diagram definition from fetching anything before the engine sees it: the engine lays
// every diagram out in a live document, where its styles and icons are fetched while it measures.
import { isRemoteAddress } from "./remoteContent";

/** A definition after the guard, for drawing while remote images are off. */
export interface GuardedDiagram {
  /** The definition to draw: style declarations and statements that would fetch are defused. */
  source: string;
  /** What it still holds that could fetch (a CSS function or import, a remote image address); it must not be drawn then. */
  blocked: string[];
}

// The CSS functions and the rule that take an address, spelled as a style engine reads them (a
// function name touches its parenthesis; "url/**/(" is caught in the reading without comments).
// Others that draw images (cross-fade, element) fetch only through one of these inside.
const FETCHING_FUNCTION = /(?<![\w-])(?:-[a-z]+-)?(?:url|src|image|image-set)\(/gi;
const IMPORT_RULE = /@import(?![\w-])/gi;
// Properties whose value the engine draws as an image: quoted keys of JSON properties (actor
// icons) anywhere, bare keys inside a node's "@{ … }" data (image shapes); a label that merely
// reads "image: https://…" names no image.
const IMAGE_VALUE = String.raw`\s*:\s*(?:"([^"]*)"|'([^']*)'|([^\s"',}\]]+))`;
const QUOTED_IMAGE_PROPERTY = new RegExp(String.raw`(["'])(?:icon|img|image)\1` + IMAGE_VALUE, "gi");
const BARE_IMAGE_PROPERTY = new RegExp(String.raw`(?<![\w-])(?:icon|img|image)` + IMAGE_VALUE, "gi");
const SHAPE_DATA = /@\{[^}]*\}?/g;

// Statements whose tail is a list of style declarations (flowchart, state, class, block, ER,
// requirement, treemap): a declaration that fetches is defused, the others stay.
const STYLE_STATEMENT = /^(\s*(?:classDef|style|linkStyle)\s+\S+\s+)(.*)$/;
// Statements dropped whole when they fetch: C4 style and tag updates, sequence actor properties.
const DROPPED_STATEMENT = /^\s*(?:(?:Update\w*Style|Add\w*Tag)\s*\(|properties\s+[^:]*:)/;

// Character references as the HTML parser decodes them, in text parsed as a textarea's in a
// document without a window: entities only, nothing loads.
function decodeHtmlEntities(text: string): string {
  if (!text.includes("&")) return text;
  const area = document.implementation.createHTMLDocument("").createElement("textarea");
  area.innerHTML = text.replace(/</g, "&lt;");
  return area.value;
}

// The engine turns "#117;" into a character entity in labels; the HTML parser then decodes it.
function decodeEngineEntities(text: string): string {
  if (!text.includes("#")) return text;
  return decodeHtmlEntities(
    text.replace(/#(\+?\d+|[a-z]\w*);/gi, (_m, name: string) =>
      /^\+?\d+$/.test(name) ? `&#${name.replace("+", "")};` : `&${name};`,
    ),
  );
}

const SCRIPT_CONTROL: Record<string, string> = {
  b: "\b",
  f: "\f",
  n: "\n",
  r: "\r",
  t: "\t",
  v: "\v",
  "0": "\0",
  a: "\x07",
  e: "\x1b",
};

// The escapes of the definition's JSON and YAML parts (directives, front matter, properties),
// with YAML's escaped line break, which also drops the next line's indent.
function decodeScriptEscapes(text: string): string {
  return text.replace(
    /\\(?:u\{([0-9a-fA-F]{1,6})\}|u([0-9a-fA-F]{4})|x([0-9a-fA-F]{2})|U([0-9a-fA-F]{8})|(\r?\n)[ \t]*|([bfnrtv0ae])|([\\/"' ]))/g,
    (m, braced, u4, x2, u8, lineBreak, control, plain) => {
      if (lineBreak !== undefined) return "";
      if (control !== undefined) return SCRIPT_CONTROL[control as string] ?? m;
      if (plain !== undefined) return plain as string;
      const cp = parseInt((braced ?? u4 ?? x2 ?? u8) as string, 16);
      return cp <= 0x10ffff ? String.fromCodePoint(cp) : m;
    },
  );
}

const CSS_ESCAPE = /\\(?:([0-9a-f]{1,6})(?:\r\n|[ \t\n\r\f])?|(\r\n|[\n\r\f])|([\s\S])|$)/gi;

/**
 * Decodes CSS escapes as the CSS tokenizer does: up to six hex digits and one optional white
 * space (CRLF counting as one), a value of zero, a surrogate or past U+10FFFF giving U+FFFD; any
 * other character stands for itself. An escaped line break is dropped, as in a string; with
 * `inString` false it stays as written, as outside one.
 */
export function decodeCssEscapes(text: string, inString = true): string {
  if (!text.includes("\\")) return text;
  return text.replace(CSS_ESCAPE, (m, hex, lineBreak, other) => {
    if (hex !== undefined) {
      const cp = parseInt(hex as string, 16);
      return cp === 0 || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff) ? "\ufffd" : String.fromCodePoint(cp);
    }
    if (lineBreak !== undefined) return inString ? "" : m;
    return other ?? "\ufffd";
  });
}

function withoutCssComments(text: string): string {
  return text.replace(/\/\*[\s\S]*?(?:\*\/|$)/g, "");
}

// The decodings a text may go through on its way into a style or an attribute, in any order:
// the engine's entities and the HTML parser's, JSON and YAML escapes, CSS escapes and comments.
const DECODINGS: ((text: string) => string)[] = [
  decodeEngineEntities,
  decodeHtmlEntities,
  decodeScriptEscapes,
  (text) => decodeCssEscapes(text),
  (text) => decodeCssEscapes(text, false),
  withoutCssComments,
];
// Rounds of decoding: enough for every decoding once in any order, and a text encoded twice.
const DECODING_ROUNDS = 5;
// Readings past this many are not looked at one by one: the text counts as fetching.
const MOST_READINGS = 256;

/**
 * Every way `text` may be read: as written and after any sequence of the decodings, or null
 * when there are too many to look at.
 */
function readings(text: string): string[] | null {
  const all = new Set([text]);
  let fresh = [text];
  for (let round = 0; round < DECODING_ROUNDS && fresh.length > 0; round++) {
    const next: string[] = [];
    for (const form of fresh) {
      for (const decode of DECODINGS) {
        const decoded = decode(form);
        if (all.has(decoded)) continue;
        all.add(decoded);
        next.push(decoded);
        if (all.size > MOST_READINGS) return null;
      }
    }
    fresh = next;
  }
  return Array.from(all);
}

function fetchingIn(text: string, baseUrl: string, found: Set<string>): void {
  for (const m of text.matchAll(FETCHING_FUNCTION)) found.add(m[0].toLowerCase());
  for (const m of text.matchAll(IMPORT_RULE)) found.add(m[0].toLowerCase());
  const properties = [...text.matchAll(QUOTED_IMAGE_PROPERTY)].map((m) => m[2] ?? m[3] ?? m[4]);
  for (const data of text.match(SHAPE_DATA) ?? [])
    properties.push(...[...data.matchAll(BARE_IMAGE_PROPERTY)].map((m) => m[1] ?? m[2] ?? m[3]));
  for (const value of properties) {
    const ref = (value ?? "").trim();
    if (isRemoteAddress(ref, baseUrl)) found.add(ref);
  }
}

/**
 * What in `text` could make a diagram fetch, however the text escapes it: CSS functions that take
 * an address (whatever the address: "url(" itself counts), imports, and remote icon or image
 * properties. Sorted; empty when nothing could.
 */
export function fetchingParts(text: string, baseUrl: string): string[] {
  const forms = readings(text);
  if (forms === null) return ["(too many ways to read it)"];
  const found = new Set<string>();
  for (const form of forms) fetchingIn(form, baseUrl, found);
  return Array.from(found).sort();
}

// Splits a declaration list at commas and semicolons outside parentheses and quotes.
function splitDeclarations(list: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let quote = "";
  let from = 0;
  for (let i = 0; i < list.length; i++) {
    const c = list[i];
    if (c === "\\") i++;
    else if (quote !== "") {
      if (c === quote) quote = "";
    } else if (c === '"' || c === "'") quote = c;
    else if (c === "(") depth++;
    else if (c === ")") depth = Math.max(0, depth - 1);
    else if ((c === "," || c === ";") && depth === 0) {
      parts.push(list.slice(from, i));
      from = i + 1;
    }
  }
  parts.push(list.slice(from));
  return parts;
}

// A declaration that fetches keeps its property with the value "none", so that a class stays
// defined for the statements naming it; one without a plain property name goes.
function guardDeclaration(declaration: string, baseUrl: string): string | null {
  if (fetchingParts(declaration, baseUrl).length === 0) return declaration;
  const name = /^\s*([\w\\-]+)\s*:/.exec(declaration)?.[1];
  return name === undefined || fetchingParts(name, baseUrl).length > 0 ? null : `${name}:none`;
}

function guardLine(line: string, baseUrl: string): string {
  if (fetchingParts(line, baseUrl).length === 0) return line;
  if (DROPPED_STATEMENT.test(line)) return "";
  const style = STYLE_STATEMENT.exec(line);
  if (style === null) return line;
  const [, head = "", list = ""] = style;
  const kept = splitDeclarations(list.replace(/;\s*$/, ""))
    .filter((d) => d.trim() !== "")
    .flatMap((d) => guardDeclaration(d, baseUrl) ?? []);
  return kept.length === 0 ? "" : `${head}${kept.join(",")}`;
}

/**
 * Prepares a definition for drawing while remote images are off: style declarations that could
 * fetch get the value "none", C4 style updates and actor properties that could are left out (the
 * diagram is drawn without them). Whatever could still fetch afterwards, read in every way, is
 * reported, and the diagram is not drawn: it is refused rather than mended.
 */
export function guardDiagramSource(source: string, baseUrl: string): GuardedDiagram {
  if (fetchingParts(source, baseUrl).length === 0) return { source, blocked: [] };
  // Line by line, so that line numbers in the engine's messages stay those of the source.
  const guarded = source
    .split("\n")
    .map((line) => guardLine(line, baseUrl))
    .join("\n");
  return { source: guarded, blocked: fetchingParts(guarded, baseUrl) };
}
