// Keeps a diagram definition from naming remote images before the engine sees it: the engine lays
// every diagram out in the live page, where its styles and icons are fetched while it measures.
import { isRemoteAddress } from "./remoteContent";

/** A definition after the guard, for drawing while remote images are off. */
export interface GuardedDiagram {
  /** The definition to draw: style declarations and actor properties that would fetch are defused. */
  source: string;
  /** Remote addresses it still names where nothing can be left out safely; it must not be drawn then. */
  remote: string[];
}

// CSS functions that fetch (or might, in some engine), spelled as the style engine reads them.
const FETCHING_FUNCTION = /(?<![\w-])(?:-webkit-)?(?:url|image|image-set|cross-fade|element|src)\s*\(/gi;
const IMPORT_RULE = /@import\b([^;\n]*)/gi;
// Properties whose value the engine draws as an image: quoted keys of JSON properties (actor
// icons) anywhere, bare keys inside a node's "@{ … }" data (image shapes); a label that merely
// reads "image: https://…" names no image.
const IMAGE_VALUE = String.raw`\s*:\s*(?:"([^"]*)"|'([^']*)'|([^\s"',}\]]+))`;
const QUOTED_IMAGE_PROPERTY = new RegExp(String.raw`(["'])(?:icon|img|image)\1` + IMAGE_VALUE, "gi");
const BARE_IMAGE_PROPERTY = new RegExp(String.raw`(?<![\w-])(?:icon|img|image)` + IMAGE_VALUE, "gi");
const SHAPE_DATA = /@\{[^}]*\}?/g;
const ARGUMENT_TOKEN = /"([^"]*)"|'([^']*)'|([^\s,()"']+)/g;

// Statements whose tail is a list of style declarations (flowchart, state, class, block, ER,
// requirement, treemap): a declaration that fetches is defused, the others stay.
const STYLE_STATEMENT = /^(\s*(?:classDef|style|linkStyle)\s+\S+\s+)(.*)$/;
// Statements dropped whole when they fetch: C4 style and tag updates, sequence actor properties.
const DROPPED_STATEMENT = /^\s*(?:(?:Update\w*Style|Add\w*Tag)\s*\(|properties\s+[^:]*:)/;

// The engine turns "#117;" into a character entity in labels; the HTML parser then decodes it.
function decodeEntities(text: string): string {
  const marked = text.replace(/#(\+?\d+|[a-z]\w*);/gi, (_m, name: string) => (/^\+?\d+$/.test(name) ? `&#${name.replace("+", "")};` : `&${name};`));
  if (!marked.includes("&")) return marked;
  // Parsed as the text of a textarea in a document without a window: entities only, nothing loads.
  const area = document.implementation.createHTMLDocument("").createElement("textarea");
  area.innerHTML = marked.replace(/</g, "&lt;");
  return area.value;
}

// The escapes of the definition's JSON and YAML parts (directives, front matter, properties).
function decodeScriptEscapes(text: string): string {
  return text.replace(/\\(?:u\{([0-9a-f]{1,6})\}|u([0-9a-f]{4})|x([0-9a-f]{2})|U([0-9a-f]{8})|([\\/"']))/gi, (m, braced, u4, x2, u8, plain) => {
    if (plain !== undefined) return plain as string;
    const cp = parseInt((braced ?? u4 ?? x2 ?? u8) as string, 16);
    return cp <= 0x10ffff ? String.fromCodePoint(cp) : m;
  });
}

// CSS escapes: "\75 rl(" and "u\rl(" both spell "url(".
function decodeCssEscapes(text: string): string {
  return text.replace(/\\(?:([0-9a-f]{1,6})[ \t\n\r\f]?|(\r\n|[\n\r\f])|([\s\S]))/gi, (_m, hex, newline, other) => {
    if (hex !== undefined) {
      const cp = parseInt(hex as string, 16);
      return cp === 0 || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff) ? "\ufffd" : String.fromCodePoint(cp);
    }
    return newline !== undefined ? "" : (other as string);
  });
}

function withoutCssComments(text: string): string {
  return text.replace(/\/\*[\s\S]*?(?:\*\/|$)/g, "");
}

/**
 * Every way the text may be read on its way into a style or an attribute: as written, with its
 * entities, JSON/YAML escapes and CSS escapes decoded, and without CSS comments.
 */
export function readings(text: string): string[] {
  const bases = new Set([text, decodeEntities(text)]);
  for (const base of Array.from(bases)) bases.add(decodeScriptEscapes(base));
  const all = new Set<string>();
  for (const base of bases) {
    const css = decodeCssEscapes(base);
    for (const form of [base, css, withoutCssComments(css), withoutCssComments(base)]) all.add(form);
  }
  return Array.from(all);
}

// The text of a function's argument: up to its closing parenthesis, or the end of the line.
function argumentAt(text: string, start: number): string {
  let depth = 0;
  let quote = "";
  for (let i = start; i < text.length && i - start < 4096; i++) {
    const c = text[i];
    if (quote !== "") {
      if (c === quote) quote = "";
    } else if (c === '"' || c === "'") quote = c;
    else if (c === "(") depth++;
    else if (c === ")" && depth-- === 0) return text.slice(start, i);
    else if (c === "\n" && depth === 0) return text.slice(start, i);
  }
  return text.slice(start, start + 4096);
}

function remoteTokens(text: string, baseUrl: string, found: Set<string>): void {
  for (const m of text.matchAll(ARGUMENT_TOKEN)) {
    const ref = (m[1] ?? m[2] ?? m[3] ?? "").trim();
    if (isRemoteAddress(ref, baseUrl)) found.add(ref);
  }
}

function remoteIn(text: string, baseUrl: string, found: Set<string>): void {
  for (const m of text.matchAll(FETCHING_FUNCTION)) remoteTokens(argumentAt(text, m.index + m[0].length), baseUrl, found);
  for (const m of text.matchAll(IMPORT_RULE)) remoteTokens(m[1] ?? "", baseUrl, found);
  const properties = [...text.matchAll(QUOTED_IMAGE_PROPERTY)].map((m) => m[2] ?? m[3] ?? m[4]);
  for (const data of text.match(SHAPE_DATA) ?? []) properties.push(...[...data.matchAll(BARE_IMAGE_PROPERTY)].map((m) => m[1] ?? m[2] ?? m[3]));
  for (const value of properties) {
    const ref = (value ?? "").trim();
    if (isRemoteAddress(ref, baseUrl)) found.add(ref);
  }
}

/**
 * The remote addresses that `text` would fetch as part of a diagram: in CSS image functions and
 * imports, and as icon or image properties, however the text escapes them.
 */
export function remoteReferences(text: string, baseUrl: string): string[] {
  const found = new Set<string>();
  for (const form of readings(text)) remoteIn(form, baseUrl, found);
  return Array.from(found);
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
  if (remoteReferences(declaration, baseUrl).length === 0) return declaration;
  const name = /^\s*([\w\\-]+)\s*:/.exec(declaration)?.[1];
  return name === undefined || remoteReferences(name, baseUrl).length > 0 ? null : `${name}:none`;
}

function guardLine(line: string, baseUrl: string): string {
  if (remoteReferences(line, baseUrl).length === 0) return line;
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
 * Prepares a definition for drawing while remote images are off: style declarations that name
 * remote images get the value "none", C4 style updates and actor properties naming them are left
 * out (the diagram is drawn without them); whatever else still names one is reported, and the
 * diagram is not drawn.
 */
export function guardDiagramSource(source: string, baseUrl: string): GuardedDiagram {
  if (remoteReferences(source, baseUrl).length === 0) return { source, remote: [] };
  // Line by line, so that line numbers in the engine's messages stay those of the source.
  const guarded = source
    .split("\n")
    .map((line) => guardLine(line, baseUrl))
    .join("\n");
  return { source: guarded, remote: remoteReferences(guarded, baseUrl) };
}
