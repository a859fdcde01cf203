// The heading at the top of the reading pane, found in constant time per scroll: the headings'
// offsets are measured once per layout change of the article and searched by halving.
import { HEADING_SELECTOR, MIN_SCROLLABLE_PX, TOP_TOLERANCE_PX, scrollMarginTop } from "./scroll";
import { paneTop } from "./place";
import { isChunk, showChunkOf } from "../enhance/chunks";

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
 * The headings of a long article's chunk, or of the whole of a short one, and the pane offset of
 * its top (below which all of them are); their own offsets are measured when asked for, since
 * measuring a heading lays out its chunk.
 */
interface Group {
  top: number;
  headings: Element[];
  measured: Measured | null;
}

// The offset that brings each of `elements` to the pane's top, less the headings' scroll margin.
function paneOffsets(elements: readonly Element[], pane: HTMLElement, margin: number): number[] {
  const origin = paneTop(pane) - pane.scrollTop + margin;
  return elements.map((el) => el.getBoundingClientRect().top - origin);
}

/**
 * The headings of one article and where they sit in its pane. Positions are taken again only
 * after the article or the pane changed size (an image or diagram drawn, a reflow) or the
 * article's blocks changed (an insertion), never on a scroll; without a resize observer they are
 * taken on every question. In a long article only the chunk at the pane's top is measured.
 */
export class HeadingIndex {
  private article: HTMLElement | null = null;
  private groups: Group[] | null = null;
  /** The headings' scroll margin, the same for all of them. */
  private margin = 0;
  private observers: { disconnect(): void }[] = [];

  /**
   * The id of the heading at the top of `article`'s pane: the lowest h1–h4 whose top is at most
   * its scroll margin plus a few pixels below the pane's top, and at the pane's very end the last
   * heading (the last sections cannot reach the top). Null when none qualifies or it has no id.
   */
  activeId(article: HTMLElement): string | null {
    const pane = article.closest<HTMLElement>(".content");
    if (!pane) return null;
    const groups = this.groupsOf(article, pane).filter((g) => g.headings.length > 0);
    if (groups.length === 0) return null;
    const scrollable = pane.scrollHeight - pane.clientHeight;
    const atEnd = scrollable > MIN_SCROLLABLE_PX && pane.scrollTop >= scrollable - 1;
    const y = pane.scrollTop + TOP_TOLERANCE_PX;
    // The last group starting above the line holds the heading, unless all of its own are below
    // it: then the heading is the last one of the group before.
    let g = atEnd
      ? groups.length - 1
      : headingAt(
          groups.map((group) => group.top),
          y,
        );
    if (g < 0) return null;
    const { tops, ids } = this.measure(groups[g], pane);
    const at = atEnd ? tops.length - 1 : headingAt(tops, y);
    if (at >= 0) return ids[at] === "" ? null : ids[at];
    if (--g < 0) return null;
    const last = groups[g].headings[groups[g].headings.length - 1];
    return last.id === "" ? null : last.id;
  }

  private unwatch(): void {
    for (const observer of this.observers) observer.disconnect();
    this.observers = [];
    this.article = null;
    this.groups = null;
  }

  private groupsOf(article: HTMLElement, pane: HTMLElement): Group[] {
    if (this.article !== article) this.watch(article, pane);
    if (this.groups && this.observers.length > 0) return this.groups;
    const chunks = Array.from(article.children).filter(isChunk);
    const boxes: Element[] = chunks.length > 0 ? chunks : [article];
    const first = article.querySelector(HEADING_SELECTOR);
    this.margin = first ? scrollMarginTop(first) : 0;
    // A short article is one group, whose headings may stand above its top (a negative margin).
    const tops = chunks.length > 0 ? paneOffsets(boxes, pane, this.margin) : [-Infinity];
    this.groups = boxes.map((box, i) => ({
      top: tops[i],
      headings: Array.from(box.querySelectorAll(HEADING_SELECTOR)),
      measured: null,
    }));
    return this.groups;
  }

  private measure(group: Group, pane: HTMLElement): Measured {
    if (group.measured && this.observers.length > 0) return group.measured;
    // Headings waiting unstyled in their chunk have no place yet.
    if (group.headings[0]) showChunkOf(group.headings[0]);
    const tops = paneOffsets(group.headings, pane, this.margin);
    const entries = group.headings.map((h, order) => ({ top: tops[order], id: h.id, order }));
    // Document order nearly always is top order; the sort (stable) keeps it for equal tops.
    entries.sort((a, b) => a.top - b.top || a.order - b.order);
    group.measured = { tops: entries.map((e) => e.top), ids: entries.map((e) => e.id) };
    return group.measured;
  }

  private watch(article: HTMLElement, pane: HTMLElement): void {
    this.unwatch();
    this.article = article;
    const view = article.ownerDocument.defaultView;
    if (!view || typeof view.ResizeObserver !== "function") return;
    const stale = () => {
      this.groups = null;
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
