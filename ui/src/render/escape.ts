// HTML escaping for text put into element content and into double-quoted attribute values.

/** Replaces "&", then "<", then ">" by character references; quotes are left alone. */
export function escapeHtml(text: string): string {
  return text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
}

/** `escapeHtml` plus the double quote, for a value written inside double quotes. */
export function escapeAttribute(text: string): string {
  return escapeHtml(text).replaceAll('"', "&quot;");
}
