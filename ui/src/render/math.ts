// Formulas typeset by KaTeX, remembered for a while.
import katex from "katex";
import { escapeHtml } from "./escape";

// Formulas seen lately and their HTML. KaTeX gets no state that lasts between calls (no shared
// macros), so the same text always gives the same HTML; a document re-rendered after a save, or
// one that repeats its symbols, then typesets each formula once. Bounded by count and by size.
const MATH_CACHE_ENTRIES = 4000;
const MATH_CACHE_MAX_HTML = 64 * 1024;
const mathCache = new Map<string, string>();

function typeset(expr: string, displayMode: boolean): string {
  try {
    return katex.renderToString(expr, { displayMode, throwOnError: false, strict: false });
  } catch {
    return `<code class="math-error">${escapeHtml(expr)}</code>`;
  }
}

/** KaTeX's HTML for `expr`; a `code.math-error` with the escaped text if KaTeX throws anyway. */
export function renderMath(expr: string, displayMode: boolean): string {
  const key = (displayMode ? "D" : "I") + expr;
  const known = mathCache.get(key);
  if (known !== undefined) {
    // Most recently used last, so the oldest entry is the first to go.
    mathCache.delete(key);
    mathCache.set(key, known);
    return known;
  }
  const html = typeset(expr, displayMode);
  if (html.length <= MATH_CACHE_MAX_HTML) {
    if (mathCache.size >= MATH_CACHE_ENTRIES) mathCache.delete(mathCache.keys().next().value as string);
    mathCache.set(key, html);
  }
  return html;
}
