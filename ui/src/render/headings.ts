// Headings: outline text, slug ids with a per-render duplicate counter, the element.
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

/** The outline text of a heading: its source text without tags, trimmed. */
export function headingText(source: string): string {
  return source.trim().replace(TAG, "").trim();
}

/** The per-render state the heading override writes to. */
export interface HeadingLog {
  headings: HeadingEntry[];
  slugCounts: Map<string, number>;
}
