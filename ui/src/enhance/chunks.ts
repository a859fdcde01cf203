// A long article in chunks of top-level blocks: each chunk skips layout and painting while it is
// away from the screen, so laying out or scrolling a 10 MB document costs a few chunks, not all.
// A chunk's blocks also wait unstyled until it is shown, a few chunks a frame after the insertion,
// since styling the whole article at once would hold the page for seconds.
import { afterNextFrame } from "../render/pause";
import { PART_BOX_CLASS } from "./tableParts";

/** The class of a chunk: a wrapper round a run of the article's top-level blocks. */
export const CHUNK_CLASS = "qx-chunk";

/** HTML characters of the document per chunk: a few screens of text, laid out in a few ms. */
export const CHUNK_CHARS = 96 * 1024;

/** On a chunk whose blocks wait, unstyled, to be shown; the chunk stands in with its height. */
export const WAITING_ATTR = "data-waiting";

// Chunks shown per frame after an insertion: each costs the page a few ms of styling.
const SHOWN_PER_FRAME = 4;

// What a chunk away from the screen stands in with until it has been laid out once: its text's
// length at the reading width's usual lines, in px per character.
const PX_PER_TEXT_CHAR = 0.36;

function isPartBox(el: Element | null): boolean {
  return el !== null && el.classList.contains(PART_BOX_CLASS);
}

/** True for a chunk of the article. */
export function isChunk(node: Node): node is HTMLElement {
  return node instanceof Element && node.localName === "div" && node.classList.contains(CHUNK_CLASS);
}

/**
 * Gathers the pieces of one document, in order, into chunks of about `chunkChars` characters of
 * HTML each. A document that fits in one chunk stays as it is: a chunk only pays off among many.
 */
export class ChunkBuilder {
  private readonly done: HTMLElement[] = [];
  private readonly open: DocumentFragment;
  private openChars = 0;

  constructor(
    private readonly doc: Document,
    private readonly chunkChars = CHUNK_CHARS,
  ) {
    this.open = doc.createDocumentFragment();
  }

  /**
   * Adds the piece `content`, made from `htmlChars` characters of HTML, after those added before.
   * A piece going on with a long table's parts stays with the parts before it, which the
   * enhancement finds as their siblings.
   */
  add(content: DocumentFragment, htmlChars: number): void {
    if (this.openChars >= this.chunkChars && !isPartBox(content.firstElementChild)) this.close();
    this.open.append(content);
    this.openChars += htmlChars;
  }

  /** The whole content: the chunks, or the pieces themselves when they made no more than one. */
  finish(): DocumentFragment {
    const whole = this.doc.createDocumentFragment();
    if (this.openChars >= this.chunkChars || (this.open.hasChildNodes() && this.done.length > 0)) this.close();
    if (this.done.length === 1) whole.append(...Array.from(this.done[0]!.childNodes));
    else if (this.done.length > 1) whole.append(...this.done);
    else whole.append(this.open);
    return whole;
  }

  private close(): void {
    const chunk = this.doc.createElement("div");
    chunk.className = CHUNK_CLASS;
    chunk.setAttribute(WAITING_ATTR, "");
    chunk.append(this.open);
    const estimate = Math.round((chunk.textContent?.length ?? 0) * PX_PER_TEXT_CHAR);
    chunk.style.setProperty("contain-intrinsic-block-size", `auto ${estimate}px`);
    this.done.push(chunk);
    this.openChars = 0;
  }
}

/** The top-level nodes of `root` with every chunk's nodes in its place, in document order. */
export function throughChunks(root: ParentNode): Node[] {
  const nodes: Node[] = [];
  for (const node of Array.from(root.childNodes)) {
    if (isChunk(node)) nodes.push(...Array.from(node.childNodes));
    else nodes.push(node);
  }
  return nodes;
}

/** Replaces every chunk of `root` by what it holds (an export's copy is one plain article). */
export function unwrapChunks(root: ParentNode): void {
  for (const node of Array.from(root.childNodes)) if (isChunk(node)) node.replaceWith(...Array.from(node.childNodes));
}

/**
 * The vertical extent of `el` (viewport y) as far as telling on which side of the line `y` it
 * lies: its chunk's, when the chunk lies wholly on one side (nothing inside a chunk away from the
 * screen is laid out for it), else its own.
 */
export function extentAgainst(el: Element, y: number): { top: number; bottom: number } {
  const chunk = el.parentElement?.closest(`.${CHUNK_CLASS}`);
  if (chunk) {
    const box = chunk.getBoundingClientRect();
    if (box.bottom <= y || box.top > y) return box;
  }
  return el.getBoundingClientRect();
}

/** On a chunk laid out whatever its distance from the screen, for a moment. */
export const OPEN_ATTR = "data-open";

/**
 * Readies the chunk holding `el` for `el` to be measured or scrolled to: its blocks are shown if
 * they wait, and it is laid out for the next two frames even away from the screen, since the web
 * view gives the boxes inside a skipped chunk where they were when it was last laid out.
 */
export function showChunkOf(el: Element): void {
  const chunk = el.closest(`.${CHUNK_CLASS}`);
  if (!chunk) return;
  chunk.removeAttribute(WAITING_ATTR);
  if (chunk.hasAttribute(OPEN_ATTR)) return;
  chunk.setAttribute(OPEN_ATTR, "");
  const view = chunk.ownerDocument.defaultView;
  const close = () => chunk.removeAttribute(OPEN_ATTR);
  if (!view) return close();
  view.requestAnimationFrame(() => view.requestAnimationFrame(close));
}

function waitingChunks(article: Element): Element[] {
  return Array.from(article.querySelectorAll(`:scope > .${CHUNK_CLASS}[${WAITING_ATTR}]`));
}

// The visible part of the box that scrolls the article (the reading pane), one screen more on each side.
function nearScreen(article: Element): { top: number; bottom: number } {
  const view = article.ownerDocument.defaultView;
  const pane = article.closest(".content");
  const box = pane ? pane.getBoundingClientRect() : { top: 0, bottom: view?.innerHeight ?? 0 };
  const height = box.bottom - box.top;
  return { top: box.top - height, bottom: box.bottom + height };
}

// How far a chunk lies from the part near the screen, in px (0 within it).
function distance(chunk: Element, near: { top: number; bottom: number }): number {
  const box = chunk.getBoundingClientRect();
  return Math.max(0, near.top - box.bottom, box.top - near.bottom);
}

/** Shows at once the waiting chunks of `article` near the screen; true when some still wait elsewhere. */
export function showChunksNearScreen(article: Element): boolean {
  const waiting = waitingChunks(article);
  const near = nearScreen(article);
  for (const chunk of waiting.filter((c) => distance(c, near) === 0)) chunk.removeAttribute(WAITING_ATTR);
  return waitingChunks(article).length > 0;
}

/**
 * Shows the waiting chunks of `article`, those near the screen at once and the others a few a
 * frame, nearest first, also at once wherever the reader scrolls meanwhile. Resolves once all are
 * shown, or false as soon as `isCurrent()` turns false.
 */
export async function showChunks(article: HTMLElement, isCurrent: () => boolean): Promise<boolean> {
  if (!showChunksNearScreen(article)) return true;
  const pane = article.closest(".content");
  const onScroll = () => showChunksNearScreen(article);
  pane?.addEventListener("scroll", onScroll, { passive: true });
  try {
    for (;;) {
      await afterNextFrame();
      if (!isCurrent()) return false;
      const near = nearScreen(article);
      const waiting = waitingChunks(article);
      if (waiting.length === 0) return true;
      const order = waiting.map((c) => ({ c, d: distance(c, near) })).sort((a, b) => a.d - b.d);
      for (const { c } of order.slice(0, SHOWN_PER_FRAME)) c.removeAttribute(WAITING_ATTR);
    }
  } finally {
    pane?.removeEventListener("scroll", onScroll);
  }
}

/**
 * Keeps the text on the screen in place while a chunk above it changes height: a chunk laid out
 * for the first time (or again at another width) trades its stand-in height for its real one,
 * and the pane moves by as much, as scroll anchoring does. Only while `free()` says that no one
 * else holds the place.
 */
export class ChunkAnchoring {
  private readonly heights = new WeakMap<Element, number>();
  private readonly observer: ResizeObserver;

  constructor(
    private readonly pane: HTMLElement,
    private readonly free: () => boolean,
  ) {
    const view = pane.ownerDocument.defaultView ?? window;
    this.observer = new view.ResizeObserver((entries) => this.resized(entries));
  }

  /** Watches the chunks of `article` (again after an insertion: the new ones). */
  watch(article: Element): void {
    for (const chunk of Array.from(article.children)) if (isChunk(chunk)) this.observer.observe(chunk);
  }

  disconnect(): void {
    this.observer.disconnect();
  }

  private resized(entries: readonly ResizeObserverEntry[]): void {
    const top = this.pane.getBoundingClientRect().top + this.pane.clientTop;
    let shift = 0;
    for (const { target } of entries) {
      const box = target.getBoundingClientRect();
      const before = this.heights.get(target);
      this.heights.set(target, box.height);
      if (!target.isConnected) this.observer.unobserve(target);
      else if (before !== undefined && box.bottom - (box.height - before) <= top) shift += box.height - before;
    }
    if (shift !== 0 && this.free()) this.pane.scrollTop += shift;
  }
}

// A pane sent to its end follows the end until its height has held for a few frames with no chunk
// waiting to be shown, and for a second at most.
const END_STILL_FRAMES = 2;
const END_MAX_FRAMES = 60;

/**
 * Keeps `pane`, just sent to its end, at its end over the next frames: in a long article the end
 * is known only once the chunks laid out there have traded their stand-in heights for real ones,
 * and chunks still waiting to be shown change the heights above it.
 */
export async function followEnd(pane: HTMLElement): Promise<void> {
  const view = pane.ownerDocument.defaultView;
  if (!view || pane.querySelector(`.${CHUNK_CLASS}`) === null) return;
  // The reader's next key, wheel turn or click takes the pane elsewhere.
  let moved = false;
  const stop = () => (moved = true);
  const inputs = ["keydown", "wheel", "mousedown", "touchstart"] as const;
  for (const type of inputs) view.addEventListener(type, stop, { capture: true, passive: true });
  try {
    let height = pane.scrollHeight;
    let still = 0;
    for (let i = 0; i < END_MAX_FRAMES && still < END_STILL_FRAMES; i++) {
      await afterNextFrame();
      if (moved) return;
      const end = Math.max(0, pane.scrollHeight - pane.clientHeight);
      if (pane.scrollTop < end - 1) pane.scrollTop = end;
      const waiting = pane.querySelector(`.${CHUNK_CLASS}[${WAITING_ATTR}]`) !== null;
      still = pane.scrollHeight === height && !waiting ? still + 1 : 0;
      height = pane.scrollHeight;
    }
  } finally {
    for (const type of inputs) view.removeEventListener(type, stop, { capture: true });
  }
}
