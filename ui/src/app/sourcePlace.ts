// The reader's place between the rendered article and its source text: where a block's words
// stand in the source, the block standing at a place of the source, and the source pane scrolled
// to a place or read at its top.
import { articleBlocks, blockText } from "./place";

// The words a block is looked for by: its first few, as the source writes them between markup,
// looked for within a stretch of the source after the block before (a block the source does not
// spell the same way, a formula say, must not cost a search of the whole rest).
const PHRASE_WORDS = 4;
const SEARCH_CHARS = 20_000;
const WORD = /[\p{L}\p{N}][\p{L}\p{N}'’-]*/gu;

const escaped = (word: string) => word.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

// Where `text`'s first words stand in `source` at or after `from`; -1 when they are not found.
function findWords(source: string, text: string, from: number): number {
  const words = text.match(WORD)?.slice(0, PHRASE_WORDS) ?? [];
  if (words.length === 0) return -1;
  const stretch = source.substring(from, from + SEARCH_CHARS);
  // The words with any white space between (a paragraph wraps in the source), else the first
  // word alone (markup between them: "**Bold** text").
  const phrase = new RegExp(words.map(escaped).join("\\s+"), "u").exec(stretch);
  const at = phrase ? phrase.index : stretch.indexOf(words[0]);
  return at < 0 ? -1 : from + at;
}

/** A block of the article with where its words begin in the source, and whether they were found there. */
interface Placed {
  block: Element;
  offset: number;
  found: boolean;
}

/**
 * The blocks of `article` with their source offsets, in document order, up to the first for
 * which `enough` says so: the blocks are looked for one after another, each after the one before,
 * so that a word repeated earlier is not taken. A block whose words are not found (a picture, a
 * rule) takes the offset of the block before it.
 */
function placeBlocks(article: Element, source: string, enough: (placed: Placed) => boolean): Placed[] {
  const out: Placed[] = [];
  let at = 0;
  let any = false;
  for (const block of articleBlocks(article)) {
    // Past the block found before, so that a heading and the paragraph repeating its words differ.
    const where = findWords(source, blockText(block), any ? at + 1 : 0);
    if (where >= 0) {
      at = where;
      any = true;
    }
    const placed = { block, offset: at, found: where >= 0 };
    out.push(placed);
    if (enough(placed)) break;
  }
  return out;
}

/** The source offset where `block` of `article` begins, as far as its words tell; null when it is not a block of it. */
export function sourceOffsetOf(article: Element, block: Element, source: string): number | null {
  const last = placeBlocks(article, source, (p) => p.block === block).at(-1);
  return last?.block === block ? last.offset : null;
}

/**
 * The block of `article` whose words begin last at or before `offset` of the source (the first
 * of several found at the same place); the first block when none is; null without blocks.
 */
export function blockAtOffset(article: Element, source: string, offset: number): Element | null {
  const placed = placeBlocks(article, source, (p) => p.offset > offset);
  let pick: Element | null = placed[0]?.block ?? null;
  let pickedAt = -1;
  for (const p of placed) {
    if (p.offset > offset) break;
    if (p.found && p.offset > pickedAt) {
      pick = p.block;
      pickedAt = p.offset;
    }
  }
  return pick;
}

// The text node of `pre` holding character `offset`, and the offset within it.
function textPosition(pre: Element, offset: number): { node: Text; at: number } | null {
  const walker = pre.ownerDocument.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  let left = offset;
  let last: Text | null = null;
  for (let node = walker.nextNode() as Text | null; node !== null; node = walker.nextNode() as Text | null) {
    last = node;
    if (left < node.length) return { node, at: left };
    left -= node.length;
  }
  return last ? { node: last, at: last.length } : null;
}

/** Scrolls `pane` so that the line holding character `offset` of `pre`'s text is `px` below the pane's top. */
export function scrollSourceTo(pane: Element, pre: Element, offset: number, px: number): void {
  const position = textPosition(pre, offset);
  if (!position) return;
  const range = pre.ownerDocument.createRange();
  range.setStart(position.node, position.at);
  range.setEnd(position.node, Math.min(position.at + 1, position.node.length));
  // The character's own box: at the start of a line, the range's bounds take in the end of the line before.
  const rects = range.getClientRects();
  const top = (rects.length > 0 ? rects[rects.length - 1] : range.getBoundingClientRect()).top;
  pane.scrollTop += top - pane.getBoundingClientRect().top - pane.clientTop - px;
}

/** The offset in `pre`'s text of the line at the top of `pane`; null when nothing of it is there. */
export function sourceOffsetAtTop(pane: Element, pre: Element): number | null {
  const doc = pre.ownerDocument;
  const box = pre.getBoundingClientRect();
  const top = pane.getBoundingClientRect().top + pane.clientTop;
  // A little inside, past the padding of the pane's edge.
  const caret = doc.caretRangeFromPoint?.(box.left + 24, Math.max(top, box.top) + 2);
  if (!caret || !pre.contains(caret.startContainer)) return null;
  const before = doc.createRange();
  before.setStart(pre, 0);
  before.setEnd(caret.startContainer, caret.startOffset);
  const offset = before.toString().length;
  // The start of that line.
  const text = pre.textContent ?? "";
  return text.lastIndexOf("\n", offset - 1) + 1;
}
