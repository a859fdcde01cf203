// In-document search: hit lines of the source, hit marks in the rendered content, scrolling to a mark.
import { PARTS_WRAP_CLASS } from "./tableParts";
import { smoothScroll } from "../pageText";

/** The selector of the highlight marks. */
export const HIT_SELECTOR = "mark.hit";

/**
 * The 1-based numbers of the source lines holding `searchText` (letter case ignored, the text
 * itself untrimmed), each line once; empty for a blank text or when no file is open.
 */
export function findHitLines(searchText: string, doc: { content: string } | null): number[] {
  if (doc === null || searchText.trim() === "") return [];
  const needle = searchText.toLowerCase();
  const text = doc.content.toLowerCase();
  const hits: number[] = [];
  // Find occurrences in the whole text and map them to lines, rather than testing every line:
  // a rare needle in a large document then costs one scan.
  let line = 1;
  let lineStart = 0;
  let at = text.indexOf(needle);
  while (at >= 0) {
    for (let nl = text.indexOf("\n", lineStart); nl >= 0 && nl < at; nl = text.indexOf("\n", lineStart)) {
      line++;
      lineStart = nl + 1;
    }
    // An occurrence that reaches over a line feed belongs to no line.
    const lineEnd = text.indexOf("\n", lineStart);
    if (lineEnd < 0 || at + needle.length <= lineEnd) {
      hits.push(line);
      at = lineEnd < 0 ? -1 : text.indexOf(needle, lineEnd + 1);
    } else {
      at = text.indexOf(needle, at + 1);
    }
  }
  return hits;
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

function textNodesWith(container: Node, needle: string): Text[] {
  const doc = container.ownerDocument ?? document;
  const walker = doc.createTreeWalker(container, NodeFilter.SHOW_TEXT);
  const found: Text[] = [];
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    if (node instanceof Text && node.data.toLowerCase().includes(needle)) found.push(node);
  }
  return found;
}

// Positions come from the lower-cased text and apply to the node's own text, so after a
// character whose lower case is longer (such as "İ") the marked ranges are shifted. Gives the
// number of marks.
function markOccurrences(node: Text, needle: string): number {
  const doc = node.ownerDocument;
  const own = node.data;
  const lower = own.toLowerCase();
  const parts = doc.createDocumentFragment();
  let done = 0;
  let count = 0;
  for (let p = lower.indexOf(needle); p >= 0; p = lower.indexOf(needle, p + needle.length)) {
    count++;
    if (p > done) parts.append(doc.createTextNode(own.slice(done, p)));
    const mark = doc.createElement("mark");
    mark.className = "hit";
    mark.textContent = own.slice(p, p + needle.length);
    parts.append(mark);
    done = p + needle.length;
  }
  if (done < own.length) parts.append(doc.createTextNode(own.slice(done)));
  node.replaceWith(parts);
  return count;
}

/**
 * Marks every occurrence of `text` (letter case ignored) in the text nodes under `container`,
 * each in a `mark` with class `hit`, after removing the marks of before. A blank text only clears.
 */
export function highlightHits(container: HTMLElement, text: string): void {
  clearHits(container);
  if (text.trim() === "") return;
  const needle = text.toLowerCase();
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
  const box = (i: number) => blocks[i]!.getBoundingClientRect();
  // The first block whose bottom is below the top of the view, then the last one starting above its end.
  let lo = 0;
  let hi = blocks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (box(mid).bottom <= 0) lo = mid + 1;
    else hi = mid;
  }
  const first = lo;
  hi = blocks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (box(mid).top < viewHeight) lo = mid + 1;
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
  return !holds(doc.activeElement) && !holds(selection?.anchorNode) && !holds(selection?.focusNode) && block.querySelector(STATEFUL) === null;
}

// Gives the number of marks taken out and put in.
function redoBlock(node: Node, needle: string): number {
  if (node instanceof Text) {
    return needle !== "" && node.data.toLowerCase().includes(needle) ? markOccurrences(node, needle) : 0;
  }
  if (!(node instanceof Element)) return 0;
  // Lower-cased whole, a block's text reads like its text nodes lower-cased one by one, except
  // for a final sigma, which depends on the letter after it.
  const found = needle !== "" && (needle.includes("ς") || (node.textContent ?? "").toLowerCase().includes(needle));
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

// The top-level nodes, with a long table's parts each on its own: a part is redone without
// taking the whole table out of the page.
function redoneNodes(container: Element): Node[] {
  const nodes: Node[] = [];
  for (const node of Array.from(container.childNodes)) {
    if (node instanceof Element && node.classList.contains(PARTS_WRAP_CLASS)) nodes.push(...Array.from(node.childNodes));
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
export async function highlightHitsNearFirst(container: HTMLElement, text: string, pace: HighlightPace): Promise<boolean> {
  const needle = text.trim() === "" ? "" : text.toLowerCase();
  // A hit mark standing at the top level itself merges with its neighbours when unwrapped;
  // such content (only written by hand) is done in one go.
  if (container.querySelector(`:scope > ${HIT_SELECTOR}`) !== null) {
    highlightHits(container, text);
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

/**
 * Scrolls the k-th hit mark of the page (from 0) to the middle of its scrolling area, if there is
 * one: smoothly, or at once when it is in a long table.
 */
export function scrollToHit(k: number, root: ParentNode = document): void {
  const mark = Number.isInteger(k) && k >= 0 ? root.querySelectorAll(HIT_SELECTOR)[k] : undefined;
  if (!mark) return;
  // Parts of a long table are laid out only once near the screen, and then take their real
  // height: a smooth scroll through them would aim at a place that moves on the way.
  const inParts = mark.closest(`.${PARTS_WRAP_CLASS}`) !== null;
  mark.scrollIntoView({ behavior: inParts ? "auto" : smoothScroll(), block: "center" });
}
