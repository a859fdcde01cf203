// HTML escaping for text put into element content and into double-quoted attribute values.

/** Replaces "&", then "<", then ">" by character references; quotes are left alone. */
export function escapeHtml(text: string): string {
  return text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
}

/** `escapeHtml` plus the double quote, for a value written inside double quotes. */
export function escapeAttribute(text: string): string {
  return escapeHtml(text).replaceAll('"', "&quot;");
}

// GFM's tag filter, plus `template`: tags whose content the HTML parser reads as text or keeps
// out of the page, so that one written in prose ("the <title> tag") would swallow what follows.
// A tag name ends at white space, "/" or ">" (or the end of the raw HTML), as the HTML parser reads it.
const DISALLOWED_TAG = /<(?=\/?(?:title|textarea|style|xmp|iframe|noembed|noframes|script|plaintext|template)(?:[\t\n\f\r /]|>|$))/gi;

/** Raw HTML with the "<" of every disallowed tag written as "&lt;", so the tag shows as text. */
export function filterDisallowedTags(html: string): string {
  return html.replace(DISALLOWED_TAG, "&lt;");
}

// The character references CommonMark knows: decimal, hexadecimal and named, each with its ";".
const REFERENCE = /&(?:#[xX]([0-9a-fA-F]{1,6})|#([0-9]{1,7})|([A-Za-z][A-Za-z0-9]{1,31}));/g;
let decoder: HTMLTextAreaElement | null = null;

function codePointText(code: number): string {
  const valid = code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
  return valid ? String.fromCodePoint(code) : "\uFFFD";
}

/** Thrown by work that only the page can do, when it is asked of a parse running away from the page. */
export class PageNeeded extends Error {}

// A named reference through the HTML parser, which knows the whole table. It also reads legacy
// names without ";" ("&notit;" as "¬it;"); only a reference whose ";" it took is one ("&semi;"
// stands for the ";" itself).
function namedText(reference: string): string {
  if (typeof document === "undefined") throw new PageNeeded(`the named reference ${reference}`);
  // A text area of a document of its own: its content is only ever text, and nothing loads.
  decoder ??= document.implementation.createHTMLDocument("").createElement("textarea");
  decoder.innerHTML = reference;
  const text = decoder.value;
  return text.endsWith(";") && text !== ";" ? reference : text;
}

/** `text` with its character references replaced by the characters they stand for. */
export function decodeReferences(text: string): string {
  if (!text.includes("&")) return text;
  return text.replace(REFERENCE, (reference, hex?: string, decimal?: string, name?: string) => {
    if (hex !== undefined) return codePointText(parseInt(hex, 16));
    if (decimal !== undefined) return codePointText(parseInt(decimal, 10));
    return name === undefined ? reference : namedText(reference);
  });
}
