// The reader's place: the first visible block of the article, its offset from the pane's top, and
// how to find that block again in new content by its text and the texts around it.
import { isChunk } from "../enhance/chunks";

// Elements that lay out the document in blocks; everything else is inline content of a block.
const BLOCK_TAGS = new Set([
  "address",
  "article",
  "aside",
  "blockquote",
  "caption",
  "center",
  "dd",
  "details",
  "div",
  "dl",
  "dt",
  "fieldset",
  "figcaption",
  "figure",
  "footer",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "header",
  "hgroup",
  "hr",
  "li",
  "main",
  "menu",
  "nav",
  "ol",
  "p",
  "pre",
  "section",
  "summary",
  "table",
  "tbody",
  "tfoot",
  "thead",
  "tr",
  "ul",
]);
// Blocks never looked into: whatever is inside moves with them.
const LEAF_TAGS = new Set([
  "p",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "pre",
  "hr",
  "tr",
  "summary",
  "caption",
  "figcaption",
  "dt",
]);
const LEAF_CLASSES = ["code-block", "mermaid-block", "math-block", "asset-placeholder", "callout-title"];
// Wrappers looked through and never a block of their own: table sections, the table wrapper
// that the enhancement adds (so blocks count alike before and after it) and a long article's chunks.
const THROUGH_TAGS = new Set(["thead", "tbody", "tfoot"]);
const THROUGH_CLASS = "table-wrap";
// Content that the enhancement adds or swaps, left out of block texts so they match before and after it.
const SKIPPED_TAGS = new Set(["button", "img", "svg", "script", "style", "template"]);
const SKIPPED_CLASS = "asset-placeholder";

/** Neighbours on each side of the first visible block that a place remembers. */
export const PLACE_CONTEXT = 4;
/** A block text at least this long identifies its block without agreeing neighbours. */
export const DISTINCT_TEXT = 16;
/** How deep the first visible block is looked for among nested blocks. */
export const MAX_DEPTH = 24;
/** A block ending at most this far below the line has left the view. */
const EDGE_PX = 1;

function isBlock(el: Element): boolean {
  return BLOCK_TAGS.has(el.localName);
}

function isThrough(el: Element): boolean {
  return THROUGH_TAGS.has(el.localName) || el.classList.contains(THROUGH_CLASS) || isChunk(el);
}

// The blocks `child` stands for among its parent's: itself, what a wrapper holds, or none.
function blocksOf(child: Element): Element[] {
  if (!isBlock(child)) return [];
  return isThrough(child) ? blockChildren(child) : [child];
}

/** The block children of `el`, looking through table sections, table wrappers and chunks. */
export function blockChildren(el: Element): Element[] {
  return Array.from(el.children).flatMap(blocksOf);
}

// The article's blocks from the chunk the line crosses on: the chunks wholly above the line are
// not looked into, and the chunks away from the screen are not laid out for it.
function blocksFromLine(article: Element, line: number): Element[] {
  const children = Array.from(article.children);
  const first = children.findIndex((c) => !isChunk(c) || rect(c).bottom > line + EDGE_PX);
  return first < 0 ? [] : children.slice(first).flatMap(blocksOf);
}

function isLeaf(el: Element): boolean {
  if (LEAF_TAGS.has(el.localName) || LEAF_CLASSES.some((c) => el.classList.contains(c))) return true;
  return blockChildren(el).length === 0;
}

/** Every block of the article in document order, containers before what they contain. */
export function articleBlocks(article: Element): Element[] {
  const out: Element[] = [];
  // By hand rather than by recursion: a hostile document nests thousands of quotes.
  const stack: Element[] = blockChildren(article).reverse();
  for (let el = stack.pop(); el !== undefined; el = stack.pop()) {
    out.push(el);
    if (!isLeaf(el)) stack.push(...blockChildren(el).reverse());
  }
  return out;
}

function isSkipped(el: Element): boolean {
  return SKIPPED_TAGS.has(el.localName) || el.classList.contains(SKIPPED_CLASS);
}

/**
 * The block's text as a reader sees it, white space collapsed, without what the enhancement adds:
 * all of a leaf's text, and a container's own text (a list item's words above its nested list),
 * so that every text in the article is read once however deep the blocks nest.
 */
export function blockText(el: Element): string {
  const out: string[] = [];
  const leaf = isLeaf(el);
  // Nodes still to read, last first; a string stands for a separator between blocks.
  const todo: (Node | string)[] = [el];
  for (let node = todo.pop(); node !== undefined; node = todo.pop()) {
    if (typeof node === "string") {
      out.push(node);
      continue;
    }
    if (node.nodeType === 3) {
      out.push(node.nodeValue ?? "");
      continue;
    }
    if (node.nodeType !== 1) continue;
    const e = node as Element;
    if (e !== el && (isSkipped(e) || (!leaf && isBlock(e)))) continue;
    if (e.classList.contains("mermaid-block")) {
      // Its drawing replaces the loading line: the source stands for both.
      out.push(" ", e.getAttribute("data-src") ?? "", " ");
      continue;
    }
    const block = e !== el && isBlock(e);
    if (block) todo.push(" ");
    for (let i = e.childNodes.length - 1; i >= 0; i--) todo.push(e.childNodes[i]);
    if (block) todo.push(" ");
  }
  return out.join("").replace(/\s+/g, " ").trim();
}

/** What identifies a block across renders: its kind and its text. */
export function blockKey(el: Element): string {
  const kind = el.localName === "div" ? `div.${el.classList[0] ?? ""}` : el.localName;
  return `${kind}|${blockText(el)}`;
}

function keyTextLength(key: string): number {
  return key.length - key.indexOf("|") - 1;
}

function rect(el: Element): DOMRect {
  return el.getBoundingClientRect();
}

// Elements that are not laid out (display: none, closed details) have an empty box.
function isShown(el: Element): boolean {
  const r = rect(el);
  return r.width !== 0 || r.height !== 0;
}

/**
 * The first block visible below `line` (a viewport y, the pane's top edge), as fine as the
 * document allows: the list item, table row, or paragraph inside a quote or callout that the line
 * crosses, else the first block starting below the line. A container whose own content the line
 * crosses (a list item's text above its nested list) is the block itself. Null for no block.
 */
export function firstVisibleBlock(article: Element, line: number): Element | null {
  let container: Element | null = null;
  let children = blocksFromLine(article, line);
  for (let depth = 0; ; depth++) {
    let pick: Element | null = null;
    let passed = false;
    for (const child of children) {
      if (!isShown(child)) continue;
      if (rect(child).bottom > line + EDGE_PX) {
        pick = child;
        break;
      }
      passed = true;
    }
    if (pick === null) return container;
    const startsBelow = rect(pick).top > line;
    // The line crosses the container's own content, above its first block.
    if (startsBelow && !passed && container !== null) return container;
    // Deeper than any real document nests, the container is fine enough (and each box costs more).
    if (startsBelow || isLeaf(pick) || depth >= MAX_DEPTH) return pick;
    container = pick;
    children = blockChildren(pick);
  }
}

/** One remembered block: its key and its top relative to the pane's top (NaN when not laid out). */
export interface PlaceMark {
  key: string;
  offset: number;
}

/** Where the reader is: the first visible block, its neighbours, and the pane's scroll share. */
export interface ReadingPlace {
  /** The first visible block (at `at`) and up to PLACE_CONTEXT blocks on each side, in document order. */
  marks: PlaceMark[];
  at: number;
  /** The first visible block's index among all blocks, among those with its key, and their number. */
  ordinal: number;
  occurrence: number;
  count: number;
  /** The first visible block's height, to keep the same share of it above the pane's top after a reflow. */
  height: number;
  /** The block to keep in place while the same content is shown (null when there is none). */
  target: PlaceTarget | null;
  /** The pane's scroll offset as a share of its scrollable height, for content with nothing in common. */
  progress: number;
}

/** A block to put at `offset` px below the pane's top; `height` (when set) scales a negative offset. */
export interface PlaceTarget {
  element: Element;
  offset: number;
  height: number | null;
}

/** The top edge of the pane's visible content, as a viewport y. */
export function paneTop(pane: Element): number {
  return rect(pane).top + pane.clientTop;
}

/** The pane's scroll offset as a share of its scrollable height (0 when it cannot scroll). */
export function scrollShare(pane: Element): number {
  const scrollable = pane.scrollHeight - pane.clientHeight;
  return scrollable > 0 ? Math.min(pane.scrollTop / scrollable, 1) : 0;
}

/** Notes the reading place of `article` in its scrolling `pane`. */
export function measurePlace(article: Element, pane: Element): ReadingPlace {
  const top = paneTop(pane);
  const progress = scrollShare(pane);
  const anchor = firstVisibleBlock(article, top);
  if (anchor === null) {
    return { marks: [], at: -1, ordinal: -1, occurrence: 0, count: 0, height: 0, target: null, progress };
  }
  const blocks = articleBlocks(article);
  const keys = blocks.map(blockKey);
  const ordinal = blocks.indexOf(anchor);
  const from = Math.max(0, ordinal - PLACE_CONTEXT);
  const to = Math.min(blocks.length, ordinal + PLACE_CONTEXT + 1);
  const marks = blocks.slice(from, to).map((el, i) => ({
    key: keys[from + i],
    offset: isShown(el) ? rect(el).top - top : NaN,
  }));
  let occurrence = 0;
  let count = 0;
  for (const [i, key] of keys.entries()) {
    if (key !== keys[ordinal]) continue;
    if (i < ordinal) occurrence++;
    count++;
  }
  const box = rect(anchor);
  return {
    marks,
    at: ordinal - from,
    ordinal,
    occurrence,
    count,
    height: box.height,
    target: { element: anchor, offset: box.top - top, height: box.height },
    progress,
  };
}

// The order in which the remembered blocks are tried: the first visible one, then its nearest
// neighbours, the one above before the one below.
function tryOrder(place: ReadingPlace): number[] {
  const order = [place.at];
  for (let d = 1; d <= PLACE_CONTEXT; d++) order.push(place.at - d, place.at + d);
  return order.filter((j) => j >= 0 && j < place.marks.length);
}

/**
 * The block of `blocks` (keyed by `keys`) standing for mark `j` of `place`: of the blocks with
 * its key, the one with the longest runs of neighbours agreeing with the remembered ones; then, for the first
 * visible block with as many namesakes as before, the one at the same occurrence; then the one
 * nearest its former position. A short text (an image line, a rule), or one that stands more
 * than once, needs an agreeing neighbour.
 */
function matchMark(
  place: ReadingPlace,
  j: number,
  keys: readonly string[],
  byKey: Map<string, number[]>,
): number | null {
  const { marks, at } = place;
  const candidates = byKey.get(marks[j].key) ?? [];
  const expected = place.ordinal + (j - at);
  let best: number | null = null;
  let bestRank: [number, number, number] = [-1, 0, 0];
  for (const [n, c] of candidates.entries()) {
    // Neighbours agree in unbroken runs outwards from the candidate, so that a namesake elsewhere
    // does not borrow agreement from repeated text further away.
    let agree = 0;
    for (let k = j - 1; k >= 0 && keys[c + k - j] === marks[k].key; k--) agree++;
    for (let k = j + 1; k < marks.length && keys[c + k - j] === marks[k].key; k++) agree++;
    // Without an agreeing neighbour only a long text that stands once, then and now, is trusted.
    const once = candidates.length === 1 && (j !== at || place.count === 1);
    if (agree === 0 && marks.length > 1 && !(once && keyTextLength(marks[j].key) >= DISTINCT_TEXT)) continue;
    const sameOccurrence = j === at && candidates.length === place.count && n === place.occurrence ? 1 : 0;
    const rank: [number, number, number] = [agree, sameOccurrence, -Math.abs(c - expected)];
    if (
      best === null ||
      rank[0] > bestRank[0] ||
      (rank[0] === bestRank[0] && (rank[1] > bestRank[1] || (rank[1] === bestRank[1] && rank[2] > bestRank[2])))
    ) {
      best = c;
      bestRank = rank;
    }
  }
  return best;
}

/**
 * Where `place` is in the article's current content: the remembered block itself while it is
 * still shown, else the block with its text (see matchMark), else the nearest remembered
 * neighbour found again, at its own former offset. Null when none is found.
 */
export function locatePlace(article: Element, place: ReadingPlace): PlaceTarget | null {
  const kept = place.target;
  if (kept !== null && kept.element.isConnected && article.contains(kept.element)) return kept;
  if (place.marks.length === 0) return null;
  const blocks = articleBlocks(article);
  const keys = blocks.map(blockKey);
  const byKey = new Map<string, number[]>();
  for (const [i, key] of keys.entries()) {
    const list = byKey.get(key);
    if (list) list.push(i);
    else byKey.set(key, [i]);
  }
  for (const j of tryOrder(place)) {
    if (Number.isNaN(place.marks[j].offset)) continue;
    const found = matchMark(place, j, keys, byKey);
    if (found === null) continue;
    if (j === place.at) return { element: blocks[found], offset: place.marks[j].offset, height: place.height };
    return { element: blocks[found], offset: place.marks[j].offset, height: null };
  }
  return null;
}

/**
 * The offset the target's block should have now: a block that started above the pane's top keeps
 * the same share of its height above it when its height changed (text reflowed, a diagram drawn).
 */
export function targetOffset(target: PlaceTarget): number {
  if (target.height === null || target.offset >= 0 || target.height <= 0) return target.offset;
  return (target.offset * rect(target.element).height) / target.height;
}

/** Scrolls `pane` so that the target's block is at its offset; gives the pane's new scroll offset. */
export function applyTarget(pane: Element, target: PlaceTarget): number {
  const delta = rect(target.element).top - paneTop(pane) - targetOffset(target);
  // By whole pixels: the text is drawn at the same pixel phase as before.
  const step = Math.round(delta);
  if (step !== 0) pane.scrollTop += step;
  return pane.scrollTop;
}
