// In-document search: what the search text finds, hit marks in a pane, the current hit, the
// results' rendered text and scrolling to a mark.
import { LINE_ATTR } from "../render/rules/sourceLines";
import { PARTS_WRAP_CLASS, showPartOf } from "./tableParts";
import { CHUNK_CLASS, extentAgainst, showChunkOf, throughChunks } from "./chunks";
import { smoothScroll } from "../pageText";
import { afterNextFrame } from "../render/pause";

/** The selector of the highlight marks. */
export const HIT_SELECTOR = "mark.hit";

/** The class of the hit the reader stepped to. */
export const CURRENT_HIT_CLASS = "current";

/** What is searched for: the text (already trimmed by the caller) and the two toggles. */
export interface SearchQuery {
  text: string;
  matchCase: boolean;
  wholeWord: boolean;
}

/** A query from a bare text: letter case ignored, parts of words found. */
export function plainQuery(text: string): SearchQuery {
  return { text, matchCase: false, wholeWord: false };
}

// The query as the finding works with it: the needle in the letter case it is compared in.
interface Needle {
  folded: string;
  matchCase: boolean;
  wholeWord: boolean;
}

function needleOf(query: SearchQuery): Needle | null {
  if (query.text.trim() === "") return null;
  return {
    folded: query.matchCase ? query.text : query.text.toLowerCase(),
    matchCase: query.matchCase,
    wholeWord: query.wholeWord,
  };
}

// Scripts written without spaces between words: any place between two of their letters is a
// word's edge, so a whole-word search still finds words in them.
const WORD_CHAR = /^[\p{L}\p{N}\p{M}_]$/u;
const UNSPACED = /^[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]$/u;

function isWordChar(ch: string | undefined): boolean {
  return ch !== undefined && WORD_CHAR.test(ch) && !UNSPACED.test(ch);
}

// The code point that ends just before `at`, or starts at `at`.
function charBefore(s: string, at: number): string | undefined {
  if (at <= 0) return undefined;
  const low = s.charCodeAt(at - 1);
  const start = low >= 0xdc00 && low <= 0xdfff && at >= 2 ? at - 2 : at - 1;
  return String.fromCodePoint(s.codePointAt(start)!);
}

function charAt(s: string, at: number): string | undefined {
  return at < s.length ? String.fromCodePoint(s.codePointAt(at)!) : undefined;
}

// A text's letter case folded for comparing, with where each folded position comes from in the
// text itself: the same place while folding keeps the length, otherwise mapped code point by code point.
function folded(own: string, needle: Needle): { text: string; ownAt: (i: number) => number } {
  if (needle.matchCase) return { text: own, ownAt: (i) => i };
  const lower = own.toLowerCase();
  if (lower.length === own.length) return { text: lower, ownAt: (i) => i };
  // A letter whose lower case is longer (such as "İ") shifts everything after it.
  const from: number[] = [];
  let text = "";
  for (let i = 0; i < own.length;) {
    const cp = String.fromCodePoint(own.codePointAt(i)!);
    const low = cp.toLowerCase();
    for (let k = 0; k < low.length; k++) from.push(i);
    text += low;
    i += cp.length;
  }
  from.push(own.length);
  return { text, ownAt: (i) => from[i]! };
}

/** The characters just outside a text: what a word at its ends may go on with. */
interface Edges {
  before?: string | undefined;
  after?: string | undefined;
}

/** Whether the occurrence [start, end) of `s` stands as a whole word (or the word test is off). */
function standsAlone(s: string, start: number, end: number, needle: Needle, edges: Edges): boolean {
  if (!needle.wholeWord) return true;
  const outsideBefore = start === 0 ? edges.before : charBefore(s, start);
  const outsideAfter = end === s.length ? edges.after : charAt(s, end);
  const opens = isWordChar(charAt(s, start)) && isWordChar(outsideBefore);
  const closes = isWordChar(charBefore(s, end)) && isWordChar(outsideAfter);
  return !opens && !closes;
}

function rangesOf(own: string, needle: Needle, edges: Edges = {}): [number, number][] {
  const { text, ownAt } = folded(own, needle);
  const found: [number, number][] = [];
  const size = needle.folded.length;
  for (let p = text.indexOf(needle.folded); p >= 0;) {
    const start = ownAt(p);
    const end = ownAt(p + size);
    if (standsAlone(own, start, end, needle, edges)) {
      found.push([start, end]);
      p = text.indexOf(needle.folded, p + size);
    } else {
      p = text.indexOf(needle.folded, p + 1);
    }
  }
  return found;
}

/**
 * The occurrences of `query` in `text`, as [start, end) positions of `text` itself, one after
 * another without overlapping; none for a blank query.
 */
export function findOccurrences(text: string, query: SearchQuery): [number, number][] {
  const needle = needleOf(query);
  return needle === null ? [] : rangesOf(text, needle);
}

// A quick test that may say yes where the word test then finds nothing.
function mayHold(text: string, needle: Needle): boolean {
  return (needle.matchCase ? text : text.toLowerCase()).includes(needle.folded);
}

/**
 * Removes every hit mark under `container`, putting its text back and merging the text nodes;
 * gives how many there were.
 */
export function clearHits(container: ParentNode): number {
  const parents = new Set<Node>();
  const marks = Array.from(container.querySelectorAll(HIT_SELECTOR));
  for (const mark of marks) {
    const parent = mark.parentNode;
    if (parent === null) continue;
    parent.insertBefore(mark.ownerDocument.createTextNode(mark.textContent ?? ""), mark);
    mark.remove();
    parents.add(parent);
  }
  for (const parent of parents) parent.normalize();
  return marks.length;
}

function textNodesWith(container: Node, needle: Needle): Text[] {
  const doc = container.ownerDocument ?? document;
  const walker = doc.createTreeWalker(container, NodeFilter.SHOW_TEXT);
  const found: Text[] = [];
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    if (node instanceof Text && mayHold(node.data, needle)) found.push(node);
  }
  return found;
}

// The characters next to a text node in the text of its block: a word may go on in the next
// element ("foo<b>bar</b>" is one word).
function edgesOf(node: Text): Edges {
  const scope = node.parentElement?.closest(CONTEXT_BLOCK) ?? node.parentNode;
  if (scope === null) return {};
  const walker = node.ownerDocument.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
  walker.currentNode = node;
  const previous = walker.previousNode() as Text | null;
  walker.currentNode = node;
  const next = walker.nextNode() as Text | null;
  return {
    before: previous ? charBefore(previous.data, previous.data.length) : undefined,
    after: next ? charAt(next.data, 0) : undefined,
  };
}

// Marks the occurrences in one text node; gives the number of marks.
function markOccurrences(node: Text, needle: Needle): number {
  const own = node.data;
  const ranges = rangesOf(own, needle, needle.wholeWord ? edgesOf(node) : {});
  if (ranges.length === 0) return 0;
  const doc = node.ownerDocument;
  const parts = doc.createDocumentFragment();
  let done = 0;
  for (const [start, end] of ranges) {
    if (start > done) parts.append(doc.createTextNode(own.slice(done, start)));
    const mark = doc.createElement("mark");
    mark.className = "hit";
    mark.textContent = own.slice(start, end);
    parts.append(mark);
    done = end;
  }
  if (done < own.length) parts.append(doc.createTextNode(own.slice(done)));
  node.replaceWith(parts);
  return ranges.length;
}

/**
 * Marks every occurrence of `query` in the text nodes under `container`, each in a `mark` with
 * class `hit`, after removing the marks of before. A blank text only clears.
 */
export function highlightHits(container: HTMLElement, query: SearchQuery): void {
  clearHits(container);
  const needle = needleOf(query);
  if (needle === null) return;
  for (const node of textNodesWith(container, needle)) markOccurrences(node, needle);
}

/** How a highlighting in slices is paced, and when it stops. */
export interface HighlightPace {
  /** Turns false once the marks are no longer wanted (a newer search text or insertion). */
  isCurrent(): boolean;
  /**
   * Called between two top-level blocks with the number of marks the block just done lost and
   * gained (what the next frame has to draw): resolves at once, or after giving the thread back.
   */
  pause(changed: number): Promise<void>;
}

/**
 * The range [first, last] of the indexes of `blocks` (in vertical order) that stand in the
 * window's visible height; [0, -1] when none is known to.
 */
export function shownRange(blocks: readonly Element[], viewHeight: number): [number, number] {
  // The first block whose bottom is below the top of the view, then the last one starting above its end.
  let lo = 0;
  let hi = blocks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (extentAgainst(blocks[mid]!, 0).bottom <= 0) lo = mid + 1;
    else hi = mid;
  }
  const first = lo;
  hi = blocks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (extentAgainst(blocks[mid]!, viewHeight).top < viewHeight) lo = mid + 1;
    else hi = mid;
  }
  return first < blocks.length ? [first, Math.max(first, lo - 1)] : [0, -1];
}

/**
 * The order in which the top-level nodes [0, count) are redone: the shown ones [first, last]
 * first, then outwards, one below and one above in turn, so the reader's surroundings come next.
 */
export function nearFirstOrder(count: number, first: number, last: number): number[] {
  const order: number[] = [];
  for (let i = Math.max(0, first); i <= Math.min(last, count - 1); i++) order.push(i);
  let below = Math.max(last + 1, first, 0);
  let above = Math.min(first, count) - 1;
  while (below < count || above >= 0) {
    if (below < count) order.push(below++);
    if (above >= 0) order.push(above--);
  }
  return order;
}

// What loses its state when taken out of the page and put back: playing media, a frame's page.
const STATEFUL = "iframe, video, audio, object, embed";

/**
 * Whether `block`'s content may be taken out of the page while its marks are redone: not while
 * it holds the focus or an end of the selection, which would be lost, nor media.
 */
function canSetAside(block: Element): boolean {
  const doc = block.ownerDocument;
  const selection = doc.getSelection();
  const holds = (node: Node | null | undefined) => node != null && block.contains(node);
  return (
    !holds(doc.activeElement) &&
    !holds(selection?.anchorNode) &&
    !holds(selection?.focusNode) &&
    block.querySelector(STATEFUL) === null
  );
}

// Gives the number of marks taken out and put in.
function redoBlock(node: Node, needle: Needle | null): number {
  if (node instanceof Text) {
    return needle !== null && mayHold(node.data, needle) ? markOccurrences(node, needle) : 0;
  }
  if (!(node instanceof Element)) return 0;
  // Lower-cased whole, a block's text reads like its text nodes lower-cased one by one, except
  // for a final sigma, which depends on the letter after it.
  const found =
    needle !== null && ((!needle.matchCase && needle.folded.includes("ς")) || mayHold(node.textContent ?? "", needle));
  if (!found && node.querySelector(HIT_SELECTOR) === null) return 0;
  // Every text node split in the page makes it recompute the block's direction and styles; the
  // block's content is changed aside and put back once instead.
  let aside: ParentNode = node;
  if (canSetAside(node)) {
    aside = node.ownerDocument.createDocumentFragment();
    aside.append(...Array.from(node.childNodes));
  }
  let changed = clearHits(aside);
  if (found) for (const text of textNodesWith(aside, needle)) changed += markOccurrences(text, needle);
  if (aside !== node) node.append(aside);
  return changed;
}

// The top-level nodes (a chunk's each on its own), with a long table's parts each on its own: a
// part is redone without taking the whole table out of the page.
function redoneNodes(container: Element): Node[] {
  const nodes: Node[] = [];
  for (const node of throughChunks(container)) {
    if (node instanceof Element && node.classList.contains(PARTS_WRAP_CLASS))
      nodes.push(...Array.from(node.childNodes));
    else nodes.push(node);
  }
  return nodes;
}

/**
 * `highlightHits` one top-level block (or part of a long table) at a time, the blocks on screen
 * first and the rest in slices between `pace.pause()` calls, so that a keystroke on a long
 * document shows its marks at once and the page stays responsive. Each block loses its old marks as it gets its new
 * ones, so a blank text clears the same way. Resolves true once every block is redone, false
 * when `pace.isCurrent()` turned false first (the blocks not reached keep their old marks).
 * The result is the same content as `highlightHits` gives.
 */
export async function highlightHitsNearFirst(
  container: HTMLElement,
  query: SearchQuery,
  pace: HighlightPace,
): Promise<boolean> {
  const needle = needleOf(query);
  // A hit mark standing at the top level itself merges with its neighbours when unwrapped;
  // such content (only written by hand) is done in one go.
  if (container.querySelector(`:scope > ${HIT_SELECTOR}, :scope > .${CHUNK_CLASS} > ${HIT_SELECTOR}`) !== null) {
    highlightHits(container, query);
    return true;
  }
  const nodes = redoneNodes(container);
  const blocks = nodes.filter((node): node is Element => node instanceof Element);
  const view = container.ownerDocument.defaultView;
  const [firstBlock, lastBlock] = view ? shownRange(blocks, view.innerHeight) : [0, -1];
  const first = lastBlock < 0 ? 0 : nodes.indexOf(blocks[firstBlock]!);
  const last = lastBlock < 0 ? -1 : nodes.indexOf(blocks[lastBlock]!);
  const order = nearFirstOrder(nodes.length, first, last);
  let changed = 0;
  for (const [step, index] of order.entries()) {
    // What the reader sees is done within the keystroke's own task.
    if (step > last - first) {
      await pace.pause(changed);
      if (!pace.isCurrent()) return false;
    }
    changed = redoBlock(nodes[index]!, needle);
  }
  return true;
}

/** The hit marks under `root`, in document order. */
export function hitMarks(root: ParentNode = document): NodeListOf<HTMLElement> {
  return root.querySelectorAll<HTMLElement>(HIT_SELECTOR);
}

/**
 * Makes the k-th hit mark under `root` (from 0) the current one, and no other; gives it, or null
 * when there is no such mark (then none is current).
 */
export function markCurrentHit(k: number, root: ParentNode = document): HTMLElement | null {
  for (const old of root.querySelectorAll(`${HIT_SELECTOR}.${CURRENT_HIT_CLASS}`))
    old.classList.remove(CURRENT_HIT_CLASS);
  const mark = Number.isInteger(k) && k >= 0 ? hitMarks(root)[k] : undefined;
  if (!mark) return null;
  mark.classList.add(CURRENT_HIT_CLASS);
  return mark;
}

/**
 * The index of the first hit mark that is not above the top of `pane`'s view (the reader's
 * place), or 0 when all are; -1 without marks. Marks stand in document order, so a binary search.
 */
export function firstHitFrom(marks: ArrayLike<Element>, paneTop: number): number {
  if (marks.length === 0) return -1;
  let lo = 0;
  let hi = marks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (extentAgainst(marks[mid]!, paneTop).bottom <= paneTop) lo = mid + 1;
    else hi = mid;
  }
  return lo < marks.length ? lo : 0;
}

// Frames over which a mark scrolled to far into a long article is brought back into view.
const SETTLE_FRAMES = 6;

async function keepInView(mark: Element): Promise<void> {
  for (let i = 0; i < SETTLE_FRAMES; i++) {
    await afterNextFrame();
    if (!mark.isConnected || !mark.classList.contains(CURRENT_HIT_CLASS)) return;
    if (!nearView(mark)) mark.scrollIntoView({ block: "center" });
  }
}

// True when `el` stands within the window's height.
function nearView(el: Element): boolean {
  const box = el.getBoundingClientRect();
  return box.bottom > 0 && box.top < (el.ownerDocument.defaultView?.innerHeight ?? 0);
}

// How far from the view, in view heights, a hit is still scrolled to smoothly.
const SMOOTH_VIEWS = 2;

/**
 * Scrolls the k-th hit mark of the page (from 0) to the middle of its scrolling area, if there is
 * one: smoothly when it is near, at once when it is far or in a long table.
 */
export function scrollToHit(k: number, root: ParentNode = document): void {
  const mark = Number.isInteger(k) && k >= 0 ? hitMarks(root)[k] : undefined;
  if (!mark) return;
  // Parts of a long table are laid out only once near the screen, and then take their real
  // height: a smooth scroll through them would aim at a place that moves on the way.
  const inParts = mark.closest(`.${PARTS_WRAP_CLASS}`) !== null;
  // A part or chunk still waiting to be shown has no place to scroll to.
  showChunkOf(mark);
  showPartOf(mark);
  // Far into a long article, the chunks around the mark take their real heights only once laid
  // out near the screen, which moves it: it is brought back over the next frames.
  const chunk = mark.closest(`.${CHUNK_CLASS}`);
  if (chunk && !nearView(chunk)) {
    mark.scrollIntoView({ block: "center" });
    void keepInView(mark);
    return;
  }
  const view = mark.ownerDocument.defaultView?.innerHeight ?? 0;
  const box = mark.getBoundingClientRect();
  const far = box.bottom < -SMOOTH_VIEWS * view || box.top > (SMOOTH_VIEWS + 1) * view;
  mark.scrollIntoView({ behavior: inParts || far ? "auto" : smoothScroll(), block: "center" });
}

/** One result of the list: the hit's rendered text with some text either side, and its source line. */
export interface HitContext {
  before: string;
  hit: string;
  after: string;
  /** The 1-based source line, when the rendering noted where the hit's block comes from. */
  line: number | null;
}

// The elements whose text a result shows a piece of.
const CONTEXT_BLOCK = "p, li, td, th, dt, dd, h1, h2, h3, h4, h5, h6, pre, figcaption, blockquote, [data-line]";
// Characters of text shown before and after a hit.
const CONTEXT_BEFORE = 30;
const CONTEXT_AFTER = 50;
// Characters looked back through for the line breaks before a hit in its block.
const LINE_SCAN_LIMIT = 100_000;

// Up to `limit` characters of the text next to `mark` within `block`, walking text nodes away
// from it; in code, only as far as the hit's own line.
function textBeside(mark: Element, block: Element, limit: number, forward: boolean): string {
  const walker = mark.ownerDocument.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  walker.currentNode = forward ? (lastTextIn(mark) ?? mark) : mark;
  const code = block.localName === "pre";
  let text = "";
  for (let node = forward ? walker.nextNode() : walker.previousNode(); node !== null && text.length < limit;) {
    const data = (node as Text).data;
    text = forward ? text + data : data + text;
    node = forward ? walker.nextNode() : walker.previousNode();
  }
  if (code) text = forward ? text.split("\n", 1)[0]! : text.slice(text.lastIndexOf("\n") + 1);
  const flat = text.replace(/\s+/g, " ");
  return forward ? flat.slice(0, limit) : flat.slice(Math.max(0, flat.length - limit));
}

function lastTextIn(el: Element): Node | null {
  let node: Node | null = el.lastChild;
  while (node !== null && !(node instanceof Text)) node = node.lastChild;
  return node;
}

// The line breaks in the text of `block` before `mark`; null when that is too far to look.
function breaksBefore(mark: Element, block: Element): number | null {
  const walker = mark.ownerDocument.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  walker.currentNode = mark;
  let breaks = 0;
  let seen = 0;
  for (let node = walker.previousNode(); node !== null; node = walker.previousNode()) {
    const data = (node as Text).data;
    seen += data.length;
    if (seen > LINE_SCAN_LIMIT) return null;
    for (let at = data.indexOf("\n"); at >= 0; at = data.indexOf("\n", at + 1)) breaks++;
  }
  return breaks;
}

// The source line of a hit: its block's line, and in a paragraph or code its own line within it
// (their rendered text keeps the source's line breaks; far into a long block, the block's line).
function lineOf(mark: Element): number | null {
  const block = mark.closest(`[${LINE_ATTR}]`);
  const start = Number(block?.getAttribute(LINE_ATTR));
  if (!block || !Number.isInteger(start) || start < 1) return null;
  const within = mark.closest("pre") ?? (block.localName === "p" ? block : null);
  return start + ((within && block.contains(within) && breaksBefore(mark, within)) || 0);
}

/** What the list shows of `mark`, a hit mark in the article or the source view. */
export function hitContext(mark: Element): HitContext {
  const block = mark.parentElement?.closest(CONTEXT_BLOCK) ?? mark.parentElement ?? mark;
  return {
    before: textBeside(mark, block, CONTEXT_BEFORE, false).trimStart(),
    hit: mark.textContent ?? "",
    after: textBeside(mark, block, CONTEXT_AFTER, true).trimEnd(),
    line: lineOf(mark),
  };
}
