// Headings: outline text as rendered, slug ids with a per-render duplicate counter, the element.
import type { Token } from "markdown-it";
import { isSafeHeadingId } from "./headingIds";
import type { HeadingEntry } from "./types";

const NOT_SLUG_CHAR = /[^\p{L}\p{N}\s-]/gu;
const TAG = /<[^>]+>/g;

/**
 * The id for a heading text. Without `counts` it is the base slug; with `counts` (the render's
 * tally per base slug) the second and later uses of a base slug get "-2", "-3" … appended. A slug
 * that may not be a heading id gets "h-" in front.
 */
export function headingSlug(text: string, counts?: Map<string, number>): string {
  const slug = text.toLowerCase().replace(NOT_SLUG_CHAR, "").trim().replace(/\s+/g, "-") || "h";
  const base = isSafeHeadingId(slug) ? slug : `h-${slug}`;
  if (!counts) return base;
  const count = (counts.get(base) ?? 0) + 1;
  counts.set(base, count);
  return count === 1 ? base : `${base}-${count}`;
}

/** The text a heading's id is made from: its source text without tags, trimmed. */
export function headingText(source: string): string {
  return source.trim().replace(TAG, "").trim();
}

// Inline tokens whose content is what the reader sees of them; an image shows its alt text.
const SHOWN_CONTENT = new Set(["text", "code_inline", "math_inline", "emoji"]);
const LINE_BREAKS = new Set(["softbreak", "hardbreak"]);

/**
 * The outline text of a heading from its parsed inline content: the text as rendered, without
 * the marks of code, emphasis, links or raw tags (entities decoded), spaces collapsed.
 */
export function outlineText(inline: readonly Token[]): string {
  return shownText(inline).replace(/\s+/g, " ").trim();
}

function shownText(tokens: readonly Token[]): string {
  let text = "";
  for (const token of tokens) {
    if (SHOWN_CONTENT.has(token.type)) text += token.content;
    else if (LINE_BREAKS.has(token.type)) text += " ";
    else if (token.type === "image") text += shownText(token.children ?? []);
  }
  return text;
}

/** The per-render state the heading override writes to. */
export interface HeadingLog {
  headings: HeadingEntry[];
  slugCounts: Map<string, number>;
}
