// Fills the article with rendered HTML, then chains enhancement and highlighting to that insertion.

/** Attribute on the article counting its insertions, so overtaken work can tell it is stale. */
export const INSERTION_ATTR = "data-insertion";

/** The article's insertion counter (0 before the first insertion). */
export function insertionCount(article: Element): number {
  const n = Number(article.getAttribute(INSERTION_ATTR));
  return Number.isInteger(n) && n > 0 ? n : 0;
}

/** What one insertion runs after filling the article. */
export interface InsertionRun {
  html: string;
  searchText: string;
  /** Enhances the article; `isCurrent` turns false once a newer insertion has replaced it. */
  enhance(article: HTMLElement, isCurrent: () => boolean): Promise<void>;
  highlight(article: HTMLElement, text: string): void;
}

/**
 * Advances the counter, replaces the content by `html`, waits for the enhancement and then
 * highlights the trimmed search text, unless a newer insertion overtook this one meanwhile.
 * Resolves true when this insertion ran to its end.
 */
export async function insertArticle(article: HTMLElement, run: InsertionRun): Promise<boolean> {
  const mine = insertionCount(article) + 1;
  article.setAttribute(INSERTION_ATTR, String(mine));
  article.innerHTML = run.html;
  const isCurrent = () => insertionCount(article) === mine;
  try {
    await run.enhance(article, isCurrent);
  } catch (e) {
    // Enhancement turns its own failures into markup; anything escaping still must not stop highlighting.
    console.error("[QUEX] enhancement failed", e);
  }
  if (!isCurrent()) return false;
  const needle = run.searchText.trim();
  if (needle !== "") run.highlight(article, needle);
  return true;
}
