// The split view's two panes kept together: the source line at the top of one pane is brought to
// the top of the other as the reader scrolls either, and a click shows its counterpart.
import { LINE_ATTR } from "../render/rules/sourceLines";
import { SOURCE_LINE_CLASS, sourceLineCount, sourceLineElement } from "./sourceText";
import { extentAgainst, showChunkOf } from "../enhance/chunks";

/**
 * Places along a pane's content that stand for source lines, in document order, with both their
 * lines and their tops (viewport y) never going down; the last one is the content's end.
 */
export interface LineAnchors {
  count: number;
  line(i: number): number;
  top(i: number): number;
  /** True when anchor `i`'s top is at most `y`; told without laying out more than it must. */
  startsBy(i: number, y: number): boolean;
}

// The last index in [0, count) where `before(i)` holds, -1 when none does (it holds up to some index).
function lastWhere(count: number, before: (i: number) => boolean): number {
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (before(mid)) lo = mid + 1;
    else hi = mid;
  }
  return lo - 1;
}

const clamp01 = (x: number) => Math.min(1, Math.max(0, x));

/** The source line, with its fraction, at viewport height `y` of the anchored content. */
export function lineAt(a: LineAnchors, y: number): number {
  if (a.count === 0) return 1;
  const i = Math.max(
    0,
    lastWhere(a.count, (k) => a.startsBy(k, y)),
  );
  if (i + 1 >= a.count) return a.line(i);
  const [t0, t1] = [a.top(i), a.top(i + 1)];
  const [l0, l1] = [a.line(i), a.line(i + 1)];
  return t1 > t0 ? l0 + (l1 - l0) * clamp01((y - t0) / (t1 - t0)) : l0;
}

/** The viewport height where source line `line` (with its fraction) stands in the anchored content. */
export function topOf(a: LineAnchors, line: number): number {
  if (a.count === 0) return 0;
  const i = Math.max(
    0,
    lastWhere(a.count, (k) => a.line(k) <= line),
  );
  if (i + 1 >= a.count) return a.top(i);
  const [t0, t1] = [a.top(i), a.top(i + 1)];
  const [l0, l1] = [a.line(i), a.line(i + 1)];
  return l1 > l0 ? t0 + (t1 - t0) * clamp01((line - l0) / (l1 - l0)) : t0;
}

/**
 * The anchors of the rendered article: its blocks that name their line, up to the footnotes
 * (gathered at the end from anywhere in the text), then the article's end after the last line.
 */
export function articleAnchors(article: Element, lastLine: number): LineAnchors {
  const blocks = article.querySelectorAll(`[${LINE_ATTR}]`);
  const notes = article.querySelector(".footnotes");
  const count =
    notes === null
      ? blocks.length
      : lastWhere(blocks.length, (k) => !(notes.compareDocumentPosition(blocks[k]!) & FOLLOWS)) + 1;
  return {
    count: count + 1,
    line: (i) => (i < count ? Number(blocks[i]!.getAttribute(LINE_ATTR)) : lastLine + 1),
    top: (i) =>
      i < count ? shownBlock(blocks[i]!).getBoundingClientRect().top : article.getBoundingClientRect().bottom,
    startsBy: (i, y) => (i < count ? extentAgainst(blocks[i]!, y).top : article.getBoundingClientRect().bottom) <= y,
  };
}

// The block, its chunk shown first when it waits (a waiting block has no place yet).
function shownBlock(block: Element): Element {
  showChunkOf(block);
  return block;
}

// The other node is in, or after, the footnotes.
const FOLLOWS = 0x04 | 0x10;

/** The anchors of the source view: every line, then the end of the last. */
export function sourceAnchors(view: Element): LineAnchors {
  const lines = sourceLineCount(view);
  const top = (i: number) =>
    i < lines ? sourceLineElement(view, i + 1)!.getBoundingClientRect().top : view.getBoundingClientRect().bottom;
  return { count: lines + 1, line: (i) => i + 1, top, startsBy: (i, y) => top(i) <= y };
}

/** A scrolling pane and the anchors of what it shows (read afresh, as the content changes). */
export interface SyncedPane {
  scroller: HTMLElement;
  anchors(): LineAnchors | null;
}

function maxScroll(el: HTMLElement): number {
  return Math.max(0, el.scrollHeight - el.clientHeight);
}

/** Scrolls `to` so that the source line at the top of `from` stands at its top; gives the new offset. */
export function follow(from: SyncedPane, to: SyncedPane): number | null {
  const [a, b] = [from.anchors(), to.anchors()];
  if (a === null || b === null) return null;
  const fs = from.scroller;
  const ts = to.scroller;
  // The ends meet the ends, whatever the blocks there are.
  if (fs.scrollTop <= 0) ts.scrollTop = 0;
  else if (fs.scrollTop >= maxScroll(fs) - 1) ts.scrollTop = maxScroll(ts);
  else {
    const line = lineAt(a, fs.getBoundingClientRect().top);
    ts.scrollTop += topOf(b, line) - ts.getBoundingClientRect().top;
  }
  return ts.scrollTop;
}

// How many frames a pane brought along is looked at again at most.
const FOLLOW_LOOKS = 4;

/** The class that shows a pane's counterpart of what was clicked in the other, for a moment. */
export const COUNTERPART_CLASS = "counterpart";
const COUNTERPART_MS = 1500;

// Brings `el` to the middle of its pane and shows it for a moment; gives the pane's new offset.
function showCounterpart(el: Element | null, pane: HTMLElement): number | null {
  if (el === null) return null;
  el.scrollIntoView({ block: "center", behavior: "auto" });
  el.classList.add(COUNTERPART_CLASS);
  setTimeout(() => el.classList.remove(COUNTERPART_CLASS), COUNTERPART_MS);
  return pane.scrollTop;
}

/** The rendered block whose lines hold source line `line`: the last one starting at or before it. */
export function blockOfLine(article: Element, line: number): Element | null {
  const blocks = article.querySelectorAll(`[${LINE_ATTR}]`);
  const i = lastWhere(blocks.length, (k) => Number(blocks[k]!.getAttribute(LINE_ATTR)) <= line);
  return i >= 0 ? blocks[i]! : null;
}

function clickedLine(target: EventTarget | null, selector: string): number | null {
  const el = target instanceof Element ? target.closest(selector) : null;
  const line = Number(el?.getAttribute(LINE_ATTR));
  return Number.isInteger(line) && line > 0 ? line : null;
}

// A click that selected text is the reader's own business.
const selecting = (doc: Document) => !(doc.getSelection()?.isCollapsed ?? true);

/**
 * Keeps the rendered pane `reading` (showing `article()`) and the source pane `source` together
 * until the returned function is called: scrolling either brings the other along once per frame,
 * and a click in either shows the other's counterpart.
 */
export function keepPanesTogether(
  reading: HTMLElement,
  article: () => Element | null,
  source: HTMLElement,
): () => void {
  const rendered: SyncedPane = {
    scroller: reading,
    anchors: () => {
      const el = article();
      return el ? articleAnchors(el, sourceLineCount(source)) : null;
    },
  };
  const text: SyncedPane = { scroller: source, anchors: () => sourceAnchors(source) };
  // The offset each pane was brought to: its own scroll event then is no reader's.
  const brought = new Map<HTMLElement, number>();
  let frame = 0;
  // Brings `to` along, then looks again for a few frames: blocks that come near the screen may
  // only then take their real height, and the line moves.
  const bringAlong = (from: SyncedPane, to: SyncedPane, looks = FOLLOW_LOOKS) => {
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(() => {
      const before = to.scroller.scrollTop;
      const at = follow(from, to);
      if (at === null) return;
      brought.set(to.scroller, at);
      if (looks > 1 && Math.abs(at - before) >= 1) bringAlong(from, to, looks - 1);
    });
  };
  const onScroll = (from: SyncedPane, to: SyncedPane) => () => {
    const mark = brought.get(from.scroller);
    if (mark !== undefined && Math.abs(mark - from.scroller.scrollTop) < 1) return;
    brought.delete(from.scroller);
    bringAlong(from, to);
  };
  const fromRendered = onScroll(rendered, text);
  const fromSource = onScroll(text, rendered);
  const onRenderedClick = (e: MouseEvent) => {
    const line = clickedLine(e.target, `[${LINE_ATTR}]`);
    if (line === null || selecting(reading.ownerDocument)) return;
    const at = showCounterpart(sourceLineElement(source, line), source);
    if (at !== null) brought.set(source, at);
  };
  const onSourceClick = (e: MouseEvent) => {
    const line = clickedLine(e.target, `.${SOURCE_LINE_CLASS}`);
    const el = article();
    if (line === null || el === null || selecting(source.ownerDocument)) return;
    const at = showCounterpart(blockOfLine(el, line), reading);
    if (at !== null) brought.set(reading, at);
  };
  // The source starts where the rendered pane is.
  bringAlong(rendered, text);
  reading.addEventListener("scroll", fromRendered, { passive: true });
  source.addEventListener("scroll", fromSource, { passive: true });
  reading.addEventListener("click", onRenderedClick);
  source.addEventListener("click", onSourceClick);
  return () => {
    cancelAnimationFrame(frame);
    reading.removeEventListener("scroll", fromRendered);
    source.removeEventListener("scroll", fromSource);
    reading.removeEventListener("click", onRenderedClick);
    source.removeEventListener("click", onSourceClick);
  };
}
