// The heading at the top of the reading pane, found in constant time per scroll: the headings'
// offsets are measured once per layout change of the article and searched by halving.
import { HEADING_SELECTOR, MIN_SCROLLABLE_PX, TOP_TOLERANCE_PX, scrollMarginTop } from "./scroll";
import { paneTop } from "./place";

/**
 * The index of the heading at an offset: of `tops` (ascending), the last one at most `y`, and of
 * equal tops the first; -1 when every top is below `y`.
 */
export function headingAt(tops: readonly number[], y: number): number {
  const after = firstIndex(tops, (top) => top > y);
  if (after === 0) return -1;
  const value = tops[after - 1];
  return firstIndex(tops, (top) => top >= value);
}

// The first index whose top passes `test` (which holds for a suffix of `tops`), else its length.
function firstIndex(tops: readonly number[], test: (top: number) => boolean): number {
  let low = 0;
  let high = tops.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (test(tops[mid])) high = mid;
    else low = mid + 1;
  }
  return low;
}

/** Headings of the article by the pane offset that brings each to the top, ascending. */
interface Measured {
  tops: number[];
  ids: string[];
}

/**
 * The headings of one article and where they sit in its pane. Positions are taken again only
 * after the article or the pane changed size (an image or diagram drawn, a reflow) or the
 * article's blocks changed (an insertion), never on a scroll; without a resize observer they are
 * taken on every question.
 */
export class HeadingIndex {
  private article: HTMLElement | null = null;
  private measured: Measured | null = null;
  private observers: { disconnect(): void }[] = [];

  /**
   * The id of the heading at the top of `article`'s pane: the lowest h1–h4 whose top is at most
   * its scroll margin plus a few pixels below the pane's top, and at the pane's very end the last
   * heading (the last sections cannot reach the top). Null when none qualifies or it has no id.
   */
  activeId(article: HTMLElement): string | null {
    const pane = article.closest<HTMLElement>(".content");
    if (!pane) return null;
    const { tops, ids } = this.measure(article, pane);
    if (tops.length === 0) return null;
    const scrollable = pane.scrollHeight - pane.clientHeight;
    const atEnd = scrollable > MIN_SCROLLABLE_PX && pane.scrollTop >= scrollable - 1;
    const at = atEnd ? tops.length - 1 : headingAt(tops, pane.scrollTop + TOP_TOLERANCE_PX);
    return at < 0 || ids[at] === "" ? null : ids[at];
  }

  private unwatch(): void {
    for (const observer of this.observers) observer.disconnect();
    this.observers = [];
    this.article = null;
    this.measured = null;
  }

  private measure(article: HTMLElement, pane: HTMLElement): Measured {
    if (this.article !== article) this.watch(article, pane);
    if (this.measured && this.observers.length > 0) return this.measured;
    const headings = Array.from(article.querySelectorAll(HEADING_SELECTOR));
    const margin = headings.length > 0 ? scrollMarginTop(headings[0]) : 0;
    const origin = paneTop(pane) - pane.scrollTop + margin;
    const entries = headings.map((h, order) => ({ top: h.getBoundingClientRect().top - origin, id: h.id, order }));
    // Document order nearly always is top order; the sort (stable) keeps it for equal tops.
    entries.sort((a, b) => a.top - b.top || a.order - b.order);
    this.measured = { tops: entries.map((e) => e.top), ids: entries.map((e) => e.id) };
    return this.measured;
  }

  private watch(article: HTMLElement, pane: HTMLElement): void {
    this.unwatch();
    this.article = article;
    const view = article.ownerDocument.defaultView;
    if (!view || typeof view.ResizeObserver !== "function") return;
    const stale = () => {
      this.measured = null;
    };
    const sizes = new view.ResizeObserver(stale);
    sizes.observe(article);
    sizes.observe(pane);
    // New content of the same height (another short document) moves no size.
    const content = new view.MutationObserver(stale);
    content.observe(article, { childList: true });
    this.observers = [sizes, content];
  }
}
