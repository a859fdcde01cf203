// Fills the article with rendered HTML, then chains enhancement and highlighting to that insertion.
import { nextTask, pauser } from "../render/pause";
import type { SearchQuery } from "../enhance/search";
import { showTableParts } from "../enhance/tableParts";
import { ChunkBuilder, showChunks } from "../enhance/chunks";

/** Attribute on the article counting its insertions, so overtaken work can tell it is stale. */
export const INSERTION_ATTR = "data-insertion";

/** Attribute on the article naming the last insertion whose enhancement ran to its end. */
export const SETTLED_ATTR = "data-settled";

/** Attribute on the article while it shows the first screen of a document rendered ahead of the whole. */
export const FIRST_SCREEN_ATTR = "data-first-screen";

/**
 * Shows `content`, the beginning of a document rendered ahead of the whole, in place of what the
 * article showed. It counts as no insertion: the whole render's insertion replaces it.
 */
export function showFirstScreen(article: HTMLElement, content: DocumentFragment): void {
  // Short, and given no table parts by its enhancement: the parts of its tables are shown at once.
  showTableParts(content);
  article.replaceChildren(content);
  article.setAttribute(FIRST_SCREEN_ATTR, "");
}

/** True when the article's latest insertion has been enhanced and highlighted. */
export function isSettled(article: Element): boolean {
  const count = insertionCount(article);
  return count > 0 && article.getAttribute(SETTLED_ATTR) === String(count);
}

/**
 * Resolves once the article is settled (at once when it is), or after `limitMs` at the latest;
 * true when it is settled then.
 */
export function whenSettled(article: Element, limitMs: number): Promise<boolean> {
  if (isSettled(article)) return Promise.resolve(true);
  return new Promise((resolve) => {
    const finish = () => {
      observer.disconnect();
      clearTimeout(timer);
      resolve(isSettled(article));
    };
    const observer = new MutationObserver(() => {
      if (isSettled(article)) finish();
    });
    observer.observe(article, { attributes: true, attributeFilter: [SETTLED_ATTR, INSERTION_ATTR] });
    const timer = setTimeout(finish, limitMs);
  });
}

/** The article's insertion counter (0 before the first insertion). */
export function insertionCount(article: Element): number {
  const n = Number(article.getAttribute(INSERTION_ATTR));
  return Number.isInteger(n) && n > 0 ? n : 0;
}

/** What one insertion runs after filling the article. */
export interface InsertionRun {
  html: string;
  /**
   * `html` cut between top-level blocks; with more than one piece (and `prepare`), the pieces
   * are readied with pauses between them, so a long document does not hold the page's thread.
   */
  parts?: readonly string[];
  /** What the marks are placed for once the content is enhanced. */
  search: SearchQuery;
  /**
   * Parses the HTML away from the page and readies it, so that nothing in it is fetched before
   * the enhancement has decided; without it the HTML is inserted as it is.
   */
  prepare?(html: string): DocumentFragment;
  /** Enhances the article; `isCurrent` turns false once a newer insertion has replaced it. */
  enhance(article: HTMLElement, isCurrent: () => boolean): Promise<void>;
  /** Marks `query` in the article; may go on in slices and resolve false once `isCurrent` turns false. */
  highlight(article: HTMLElement, query: SearchQuery, isCurrent: () => boolean): Promise<boolean> | void;
  /**
   * Called before the content is replaced, with whether the article showed an insertion; what it
   * returns runs right after the replacement (the reader's place goes back there).
   */
  keepPlace?(article: HTMLElement, hadContent: boolean): () => void;
}

/**
 * Advances the counter, replaces the content by `html`, waits for the enhancement and then
 * highlights the search, unless a newer insertion overtook this one meanwhile.
 * Resolves true when this insertion ran to its end.
 */
export async function insertArticle(article: HTMLElement, run: InsertionRun): Promise<boolean> {
  const mine = insertionCount(article) + 1;
  const isCurrent = () => insertionCount(article) === mine;
  const hadContent = mine > 1;
  const { parts, prepare } = run;
  article.removeAttribute(FIRST_SCREEN_ATTR);
  if (parts && parts.length > 1 && prepare) {
    article.setAttribute(INSERTION_ATTR, String(mine));
    // A first screen stays shown, like old content, until the whole is ready. (Appending the
    // pieces to the live article instead lays the growing article out again for each one.)
    if (!(await fillInPieces(article, parts, prepare, hadContent, run.keepPlace, isCurrent))) return false;
  } else {
    const putBack = run.keepPlace?.(article, hadContent);
    article.setAttribute(INSERTION_ATTR, String(mine));
    if (prepare) article.replaceChildren(prepare(run.html));
    else article.innerHTML = run.html;
    putBack?.();
  }
  // A long article's chunks are shown while it is enhanced; it is settled once all are.
  const shown = showChunks(article, isCurrent);
  try {
    await run.enhance(article, isCurrent);
  } catch (e) {
    // Enhancement turns its own failures into markup; anything escaping still must not stop highlighting.
    console.error("[QUEX] enhancement failed", e);
  }
  if (!isCurrent()) return false;
  if (run.search.text.trim() !== "" && (await run.highlight(article, run.search, isCurrent)) === false) return false;
  if (!(await shown) || !isCurrent()) return false;
  article.setAttribute(SETTLED_ATTR, String(mine));
  return true;
}

const PIECE_WORK_MS = 40;

/**
 * Builds the new content aside, a piece at a time with pauses between, while the old content
 * (or the empty article) stays on screen; then swaps it in whole, in chunks that are laid out only
 * near the screen, so the reader's place is taken and put back around one replacement. False when
 * a newer insertion overtook this one.
 */
async function fillInPieces(
  article: HTMLElement,
  parts: readonly string[],
  prepare: (html: string) => DocumentFragment,
  hadContent: boolean,
  keepPlace: InsertionRun["keepPlace"],
  isCurrent: () => boolean,
): Promise<boolean> {
  const pause = pauser(PIECE_WORK_MS);
  const chunks = new ChunkBuilder(article.ownerDocument);
  for (const part of parts) {
    chunks.add(prepare(part), part.length);
    await pause();
    if (!isCurrent()) return false;
  }
  // The swap is long work of its own: it starts a task of its own.
  await nextTask();
  if (!isCurrent()) return false;
  const putBack = keepPlace?.(article, hadContent);
  article.replaceChildren(chunks.finish());
  putBack?.();
  return true;
}

/** The last insertion that ran to its end: its inputs (all but the search text) and its counter. */
export interface SettledInsertion {
  inputs: readonly unknown[];
  count: number;
}

// Marks written into the document itself disappear with the first highlighting and come back
// only with a fresh insertion, so such content always takes the full way.
const WRITTEN_HIT_MARK = /<mark\b[^>]*\bhit\b/i;

/** Records `count` as settled for `inputs`, unless the HTML carries hit marks of its own. */
export function settledInsertion(inputs: readonly unknown[], count: number, html: string): SettledInsertion | null {
  return WRITTEN_HIT_MARK.test(html) ? null : { inputs, count };
}

/**
 * True when the article still shows the settled insertion and only the search text changed:
 * re-inserting would give the same enhanced content, so only the marks need redoing.
 */
export function canRehighlight(
  article: Element,
  settled: SettledInsertion | null,
  inputs: readonly unknown[],
): boolean {
  return (
    settled !== null &&
    insertionCount(article) === settled.count &&
    settled.inputs.length === inputs.length &&
    settled.inputs.every((v, i) => Object.is(v, inputs[i]))
  );
}

/** A redoing of the marks: the settled record for its count, and its end. */
export interface Rehighlight {
  settled: SettledInsertion;
  /** True once every mark is in place (the article is then settled), false when overtaken. */
  done: Promise<boolean>;
}

/**
 * Replaces the marks of the article by those of `query` (none when its text is blank); `redo`
 * may work in slices. The counter advances as for an insertion, since the content changes, so a
 * newer search or insertion overtakes this one; the article counts as settled again once the
 * marks are all in place.
 */
export function rehighlightArticle(
  article: HTMLElement,
  settled: SettledInsertion,
  query: SearchQuery,
  redo: (article: HTMLElement, query: SearchQuery, isCurrent: () => boolean) => Promise<boolean> | void,
): Rehighlight {
  const count = insertionCount(article) + 1;
  const isCurrent = () => insertionCount(article) === count;
  article.setAttribute(INSERTION_ATTR, String(count));
  const done = Promise.resolve(redo(article, query, isCurrent)).then((finished) => {
    if (finished === false || !isCurrent()) return false;
    article.setAttribute(SETTLED_ATTR, String(count));
    return true;
  });
  return { settled: { inputs: settled.inputs, count }, done };
}
