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
const DISALLOWED_TAG =
  /<(?=\/?(?:title|textarea|style|xmp|iframe|noembed|noframes|script|plaintext|template)(?:[\t\n\f\r /]|>|$))/gi;

/** Raw HTML with the "<" of every disallowed tag written as "&lt;", so the tag shows as text. */
export function filterDisallowedTags(html: string): string {
  return html.replace(DISALLOWED_TAG, "&lt;");
}
