// Reading position: the heading at the top, scroll progress, back-to-top, heading scrolls, and the
// reader's place kept while the article is re-inserted or reflowed.
import {
  applyTarget,
  firstVisibleBlock,
  locatePlace,
  measurePlace,
  paneTop,
  type PlaceTarget,
  type ReadingPlace,
} from "./place";
import { showPartOf } from "../enhance/tableParts";
import { ChunkAnchoring, showChunkOf } from "../enhance/chunks";
import { blockAtOffset, scrollSourceTo, sourceOffsetAtTop, sourceOffsetOf } from "./sourcePlace";
import type { ViewMode } from "./state";
import { smoothScroll } from "../pageText";

/** The headings that can mark the reading position (levels 5 and 6 never do). */
export const HEADING_SELECTOR = ".qx-content h1,.qx-content h2,.qx-content h3,.qx-content h4";

/**
 * A heading counts as "at the top" while its top edge is at most this far below the reading
 * pane's top beyond the headings' scroll margin, where a jump to a heading puts it.
 */
export const TOP_TOLERANCE_PX = 8;

/** Below this scrollable height a pane counts as not scrollable (progress 0). */
export const MIN_SCROLLABLE_PX = 8;

/** The element's scroll margin at the top, in pixels. */
export function scrollMarginTop(el: Element): number {
  const view = el.ownerDocument.defaultView;
  return (view && parseFloat(view.getComputedStyle(el).scrollMarginTop)) || 0;
}

/** True for the panes whose scrolling is the reading progress: the rendered one and the source. */
export function isProgressPane(el: Element): boolean {
  return el.classList.contains("content") || el.classList.contains("source");
}

/** The progress of a scrolled pane from 0 to 1, or null when the element is not a reading pane. */
export function paneProgress(el: Element): number | null {
  if (!isProgressPane(el)) return null;
  const scrollable = el.scrollHeight - el.clientHeight;
  if (scrollable <= MIN_SCROLLABLE_PX) return 0;
  return Math.min(el.scrollTop / scrollable, 1);
}

/** The pane that back-to-top and the reload restore act on: the first `content`, else `source`. */
export function readingPane(root: ParentNode = document): HTMLElement | null {
  return root.querySelector<HTMLElement>(".content") ?? root.querySelector<HTMLElement>(".source");
}

/** Scrolls the reading pane smoothly to its top. */
export function scrollToTop(root: ParentNode = document): void {
  readingPane(root)?.scrollTo({ top: 0, behavior: smoothScroll() });
}

/** Scrolls the element with `id` to the top of its pane (less its scroll margin); false when absent. */
export function scrollToId(id: string, smooth: boolean, doc: Document = document): boolean {
  const el = doc.getElementById(id);
  if (!el) return false;
  showChunkOf(el);
  el.scrollIntoView({ block: "start", behavior: smooth ? smoothScroll() : "auto" });
  return true;
}

/**
 * The scroll offset at which the content pane shows the element with `id` at its top (less its
 * scroll margin), within what the pane can scroll; null without the element or the pane.
 */
export function scrollTargetOf(id: string, doc: Document = document): number | null {
  const el = doc.getElementById(id);
  const pane = el?.closest(".content");
  if (!el || !pane) return null;
  showChunkOf(el);
  const wanted = pane.scrollTop + el.getBoundingClientRect().top - paneTop(pane) - scrollMarginTop(el);
  return Math.max(0, Math.min(wanted, pane.scrollHeight - pane.clientHeight));
}

/** The reader counts as at rest this long after the last scroll that was not the keeper's own. */
export const SCROLL_REST_MS = 120;

/** Where a document opened from the history or a link starts. */
export interface Arrival {
  place?: ReadingPlace | null;
  heading?: string;
  /** A place of the source text: the block found there goes `px` below the pane's top. */
  source?: { text: string; offset: number; px: number };
}

/** The place a switch to the source view carried over, and the source line it put at the top. */
interface SourceCarry {
  offset: number;
  px: number;
  place: ReadingPlace | null;
  shownTop: number | null;
}

/**
 * Keeps the reader's place while the article changes under them. While the reader is not
 * scrolling, the first visible block is held at its offset from the pane's top: content that
 * grows or shrinks above it (a diagram drawn, a lazy image decoded, a late font, a window resize)
 * moves the pane with it, as browsers with scroll anchoring do. A re-insertion of the same
 * document (a reload, a theme or language switch) finds that block in the new content by its
 * text and puts it back; a reflow (the font size) keeps it with the same share of it above the
 * top. A scroll by anyone else lets the place go; it is taken again once scrolling has stopped.
 */
export class PlaceKeeper {
  /** The article and pane being watched, and how to stop watching them. */
  private article: HTMLElement | null = null;
  private pane: HTMLElement | null = null;
  private detach: (() => void) | null = null;
  /** The document the article shows, so that another document starts where it starts. */
  private shown: string | null = null;
  /** The block held in place, or null while the reader scrolls (or there is nothing to hold). */
  private target: PlaceTarget | null = null;
  /** The text around the held block as first noted, while the reader has not moved since. */
  private place: ReadingPlace | null = null;
  /** The pane's scroll offset after the keeper's own last move. */
  private lastTop = 0;
  private restTimer: ReturnType<typeof setTimeout> | undefined;
  /** Where the next showing of another document starts, set before it is opened. */
  private arrival: { documentKey: string; to: Arrival } | null = null;
  /** The element a smooth jump is on its way to: held at the top once the scroll comes to rest. */
  private jump: Element | null = null;
  /** The place a switch to the source view carries over, until the view goes back. */
  private carry: SourceCarry | null = null;
  /** The place a switch between the rendered and the split view keeps, until the new view is shown. */
  private acrossLayout: ReadingPlace | null = null;
  /** Keeps the screen's text in place while chunks above it are laid out. */
  private anchoring: ChunkAnchoring | null = null;

  /**
   * Says where document `documentKey` starts when it is next put into the article in place of
   * another: a place remembered from an earlier visit, or a heading (by id, the first with it).
   * Without one, or when neither is found, a newly shown document starts at its top.
   */
  /** The document the article shows while it is on the page, else null. */
  get showing(): string | null {
    return this.article?.isConnected ? this.shown : null;
  }

  /** True when the next insertion of `documentKey` goes to a place or heading of its own rather than the top. */
  arrivesSomewhere(documentKey: string): boolean {
    return this.arrival?.documentKey === documentKey && Boolean(this.arrival.to.place || this.arrival.to.heading);
  }

  arriveAt(documentKey: string, to: Arrival): void {
    this.arrival = { documentKey, to };
  }

  /** The place on the screen now (or the one being held), to come back to later; null without an article. */
  snapshot(): ReadingPlace | null {
    return this.article?.isConnected ? this.currentPlace() : null;
  }

  /**
   * Called before the article's content is replaced by that of document `documentKey`; gives
   * what to call right after the replacement. The place is kept only for the same document.
   */
  acrossInsertion(article: HTMLElement, documentKey: string, hadContent: boolean): () => void {
    const putBack = this.placeAcross(article, documentKey, hadContent);
    return () => {
      putBack();
      this.anchoring?.watch(article);
    };
  }

  private placeAcross(article: HTMLElement, documentKey: string, hadContent: boolean): () => void {
    this.watch(article);
    const same = hadContent && this.shown === documentKey;
    this.shown = documentKey;
    if (!same) {
      this.drop();
      const arrival = this.arrival?.documentKey === documentKey ? this.arrival.to : null;
      this.arrival = null;
      if (arrival?.place) {
        const place = arrival.place;
        return () => this.keep(place, true);
      }
      if (arrival?.heading) {
        const heading = arrival.heading;
        return () => this.goToHeading(heading);
      }
      if (arrival?.source) {
        const source = arrival.source;
        return () => this.goToSource(source);
      }
      return () => this.scheduleRest();
    }
    const place = this.currentPlace();
    return () => this.keep(place, true);
  }

  /** Runs `change`, which reflows the article (the font size), keeping the first visible block in place. */
  aroundReflow(change: () => void, doc: Document = document): void {
    const article = doc.getElementById("qx-content");
    if (!article) {
      change();
      return;
    }
    this.watch(article);
    const place = this.currentPlace();
    change();
    // The view applies the change when it renders: the resize observer (or the next frame) corrects.
    this.keep(place, false);
  }

  /** True while a block is held in place. */
  get holding(): boolean {
    return this.target !== null;
  }

  /**
   * Lets the place go for a scroll about to start: holding it would stop a smooth scroll. The
   * block then first visible is held once scrolling has stopped.
   */
  letGo(): void {
    this.drop();
    this.scheduleRest();
  }

  /**
   * Jumps to the element of the article with `id` (an outline entry, a "#" link): scrolls it to
   * the pane's top, less its scroll margin, smoothly or at once, and holds it there while blocks
   * above it settle (a diagram drawn, an image grown), until the reader scrolls. False when the
   * article has no such element.
   */
  jumpTo(id: string, smooth: boolean, doc: Document = document): boolean {
    const el = doc.getElementById(id);
    const article = el?.closest<HTMLElement>(".qx-content");
    if (!el || !article) return false;
    this.watch(article);
    this.drop();
    clearTimeout(this.restTimer);
    showChunkOf(el);
    // Without motion (the reader's or the desktop's choice) the jump lands at once.
    if (!smooth || smoothScroll() === "auto") {
      this.holdAtTop(el);
      return true;
    }
    // Held only where the scroll ends: holding it on the way would stop the scroll.
    this.jump = el;
    el.scrollIntoView({ block: "start", behavior: "smooth" });
    this.scheduleRest();
    return true;
  }

  /**
   * Called before the view changes from `from` to `to`, with the source text shown. Rendered and
   * split views share the article, whose place `viewShown` puts back in the new layout. Towards the
   * source view, the place on the screen is noted and its block's line is found in `source`, for
   * `viewShown`; back from it, the article starts at that place again, or, once the reader has
   * scrolled the source, at the block of the line now at the top.
   */
  beforeViewChange(from: ViewMode, to: ViewMode, source: string, doc: Document = document): void {
    const key = this.shown;
    const pane = doc.querySelector(".content");
    if (from === to || key === null || !pane) return;
    if (from === "source") {
      const pre = pane.querySelector("pre.source");
      const top = pre ? sourceOffsetAtTop(pane, pre) : null;
      const carry = this.carry;
      this.carry = null;
      if (carry && carry.shownTop === top) this.arrival = { documentKey: key, to: { place: carry.place } };
      else if (top !== null) this.arrival = { documentKey: key, to: { source: { text: source, offset: top, px: 0 } } };
      return;
    }
    if (to !== "source") {
      // The web view drops the pane's scroll offset when the panes are laid out anew.
      this.acrossLayout = this.snapshot();
      return;
    }
    const place = this.snapshot();
    const anchor = place?.target?.element;
    const offset = anchor && this.article ? sourceOffsetOf(this.article, anchor, source) : null;
    this.carry =
      offset === null ? null : { offset, px: Math.max(0, place?.target?.offset ?? 0), place, shownTop: null };
    this.arrival = { documentKey: key, to: { place } };
  }

  /** Called once the view shows `mode`: the article keeps its place, the source view opens at the place carried over. */
  viewShown(mode: ViewMode, doc: Document = document): void {
    const { carry, acrossLayout } = this;
    this.acrossLayout = null;
    if (acrossLayout && mode !== "source") this.keep(acrossLayout, true);
    const pane = doc.querySelector(".content");
    const pre = pane?.querySelector("pre.source");
    if (mode !== "source" || !carry || !pane || !pre) return;
    scrollSourceTo(pane, pre, carry.offset, carry.px);
    carry.shownTop = sourceOffsetAtTop(pane, pre);
  }

  // Holds the block found at a place of the source text at its offset from the pane's top.
  private goToSource(source: NonNullable<Arrival["source"]>): void {
    const el = this.article && blockAtOffset(this.article, source.text, source.offset);
    if (el) this.holdAtTop(el, source.px);
    else this.scheduleRest();
  }

  // Holds the element `offset` px below the pane's top (its scroll margin unless said) and puts it there now.
  private holdAtTop(el: Element, offset = scrollMarginTop(el)): void {
    this.jump = null;
    this.target = { element: el, offset, height: null };
    this.place = null;
    this.correct();
    el.ownerDocument.defaultView?.requestAnimationFrame(() => this.correct());
  }

  // Holds the first element of the article with `id` at the pane's top, less its scroll margin.
  private goToHeading(id: string): void {
    const { article } = this;
    const el = article && Array.from(article.querySelectorAll("[id]")).find((e) => e.id === id);
    if (el) this.holdAtTop(el);
    else this.scheduleRest();
  }

  private drop(): void {
    this.target = null;
    this.place = null;
  }

  // The place to keep: the one held with its first notes, else the one on the screen now.
  private currentPlace(): ReadingPlace | null {
    const { article, pane } = this;
    if (!article || !pane) return null;
    if (this.target && this.place) return { ...this.place, target: this.target };
    return measurePlace(article, pane);
  }

  private keep(place: ReadingPlace | null, now: boolean): void {
    const { article, pane } = this;
    clearTimeout(this.restTimer);
    this.drop();
    if (!article || !pane || !place) return;
    const target = locatePlace(article, place);
    if (target === null) {
      // Nothing of the remembered text is left: the same share of the way down.
      pane.scrollTop = place.progress * Math.max(0, pane.scrollHeight - pane.clientHeight);
      this.lastTop = pane.scrollTop;
      this.scheduleRest();
      return;
    }
    this.target = target;
    this.place = place;
    if (now) this.correct();
    const view = article.ownerDocument.defaultView;
    view?.requestAnimationFrame(() => this.correct());
  }

  // Puts the held block back at its offset.
  private correct(): void {
    const { target, pane } = this;
    if (!target || !pane) return;
    // A part of a long table waits hidden until the enhancement shows it, and a long article's
    // chunk until its turn comes: the held one at once.
    showChunkOf(target.element);
    showPartOf(target.element);
    if (!target.element.isConnected || !isLaidOut(target.element)) {
      this.rest();
      return;
    }
    this.lastTop = applyTarget(pane, target);
  }

  // The reader has stopped scrolling: holds the block now first visible where it is. At the very
  // top nothing is held, so that the top of the document stays in view.
  private rest(): void {
    const { article, pane, jump } = this;
    this.drop();
    if (!article || !pane || !article.isConnected) return;
    if (jump?.isConnected && article.contains(jump)) {
      this.holdAtTop(jump);
      return;
    }
    this.jump = null;
    this.lastTop = pane.scrollTop;
    if (pane.scrollTop <= 0) return;
    const element = firstVisibleBlock(article, paneTop(pane));
    if (!element) return;
    const box = element.getBoundingClientRect();
    this.target = { element, offset: box.top - paneTop(pane), height: box.height };
  }

  private scheduleRest(): void {
    clearTimeout(this.restTimer);
    this.restTimer = setTimeout(() => this.rest(), SCROLL_REST_MS);
  }

  // Watches the article's size and the pane's scrolling, once per article element.
  private watch(article: HTMLElement): void {
    if (this.article === article && article.isConnected) return;
    this.detach?.();
    this.detach = null;
    this.anchoring = null;
    this.drop();
    this.shown = this.article === article ? this.shown : null;
    const pane = article.closest<HTMLElement>(".content");
    this.article = article;
    this.pane = pane;
    if (!pane) return;
    const view = article.ownerDocument.defaultView ?? window;
    const cleanups: (() => void)[] = [];
    if (typeof view.ResizeObserver === "function") {
      const observer = new view.ResizeObserver(() => {
        if (!article.isConnected) this.unwatch();
        else this.correct();
      });
      observer.observe(article);
      observer.observe(pane);
      cleanups.push(() => observer.disconnect());
      // While nothing is held, the text on the screen stays put as chunks above it are laid out.
      const anchoring = new ChunkAnchoring(pane, () => this.target === null);
      this.anchoring = anchoring;
      cleanups.push(() => anchoring.disconnect());
    }
    // A scroll that is not the keeper's own lets the place go until scrolling stops.
    const onScroll = () => {
      if (Math.abs(pane.scrollTop - this.lastTop) <= 1 && this.target) return;
      this.letGo();
    };
    pane.addEventListener("scroll", onScroll, { passive: true });
    cleanups.push(() => pane.removeEventListener("scroll", onScroll));
    // The reader's own scrolling during a smooth jump takes over from it.
    const cancelJump = () => {
      this.jump = null;
    };
    const inputs = ["wheel", "mousedown", "touchstart", "keydown"] as const;
    for (const type of inputs) pane.addEventListener(type, cancelJump, { passive: true });
    cleanups.push(() => inputs.forEach((type) => pane.removeEventListener(type, cancelJump)));
    cleanups.push(() => clearTimeout(this.restTimer));
    this.detach = () => cleanups.forEach((c) => c());
  }

  private unwatch(): void {
    this.detach?.();
    this.detach = null;
    this.anchoring = null;
    this.article = null;
    this.pane = null;
    this.drop();
  }
}

function isLaidOut(el: Element): boolean {
  const r = el.getBoundingClientRect();
  return r.width !== 0 || r.height !== 0;
}
