// Formulas: the `mathBlock` and `mathInline` extensions and `renderMath` (KaTeX).
import katex from "katex";
import { Lexer, type Token, type TokenizerAndRendererExtension, type TokenizerThis, type Tokens } from "marked";
import { anchoredRule } from "./anchoredRules";
import { escapeHtml } from "./escape";

/** The token both formula extensions produce. */
export interface MathToken extends Tokens.Generic {
  type: "mathBlock" | "mathInline";
  raw: string;
  expr: string;
}

// Formulas seen lately and their HTML. KaTeX gets no state that lasts between calls (no shared
// macros), so the same text always gives the same HTML; a document re-rendered after a save, or
// one that repeats its symbols, then typesets each formula once. Bounded by count and by size.
const MATH_CACHE_ENTRIES = 4000;
const MATH_CACHE_MAX_HTML = 64 * 1024;
const mathCache = new Map<string, string>();

function typeset(expr: string, displayMode: boolean): string {
  try {
    return katex.renderToString(expr, { displayMode, throwOnError: false, strict: false });
  } catch {
    return `<code class="math-error">${escapeHtml(expr)}</code>`;
  }
}

/** KaTeX's HTML for `expr`; a `code.math-error` with the escaped text if KaTeX throws anyway. */
export function renderMath(expr: string, displayMode: boolean): string {
  const key = (displayMode ? "D" : "I") + expr;
  const known = mathCache.get(key);
  if (known !== undefined) {
    // Most recently used last, so the oldest entry is the first to go.
    mathCache.delete(key);
    mathCache.set(key, known);
    return known;
  }
  const html = typeset(expr, displayMode);
  if (html.length <= MATH_CACHE_MAX_HTML) {
    if (mathCache.size >= MATH_CACHE_ENTRIES) mathCache.delete(mathCache.keys().next().value as string);
    mathCache.set(key, html);
  }
  return html;
}

const CLOSING_BREAKS = /\n*/y;
const INLINE = anchoredRule(/^\$([^$\n]+?)\$(?!\d)/);
const DOLLAR = 36;

/**
 * The start hints: where the parser should stop a run of plain text because a formula may begin.
 * The parser calls them at every paragraph and every run of plain text, so a plain indexOf over
 * the rest of the document makes parsing quadratic. The hint only matters where the parser's text
 * rule is about to read, so the search stops at the end of what that rule (or a superset of it)
 * reads plus the lines its look-aheads inspect: a later "$" could not change the token.
 */
const NEAR = 256;
const PARAGRAPH = anchoredRule(Lexer.rules.block.gfm.paragraph);
const INLINE_TEXT = anchoredRule(Lexer.rules.inline.gfm.text);
const NON_SPACE_RUN = /\S*/y;

function indexWithin(src: string, needle: string, end: number): number {
  return end >= src.length ? src.indexOf(needle) : src.slice(0, end + needle.length - 1).indexOf(needle);
}

function lineEnd(src: string, from: number): number {
  const at = src.indexOf("\n", from);
  return at < 0 ? src.length : at;
}

// Where the block tokenizer that follows the hint stops reading, as an upper bound. `src` is the
// remaining text without its first character, as the parser passes it.
function blockReadEnd(src: string, topLevel: boolean): number {
  let end: number;
  if (topLevel) {
    // A first line of one character leaves `src` starting at a line break; reading the paragraph
    // from the next line over-reaches, which only costs time.
    const skip = src.charCodeAt(0) === 10 ? 1 : 0;
    end = skip + (PARAGRAPH.exec(skip ? src.slice(1) : src)?.[0].length ?? 0);
  } else {
    // Inside lists the text rule reads one line plus indented continuation lines.
    end = lineEnd(src, 0);
    while (end < src.length && (src.charCodeAt(end + 1) === 32 || src.charCodeAt(end + 1) === 9)) {
      end = lineEnd(src, end + 1);
    }
  }
  // The paragraph rule's look-aheads read at most the two lines after it (a table's head and rule).
  for (let i = 0; i < 2 && end < src.length; i++) end = lineEnd(src, end + 1);
  return end;
}

/**
 * The first "$$" that opens a display formula closing within the text being read, if any. Cutting
 * a paragraph at a "$$" that opens nothing would only make the parser re-read the rest of the
 * paragraph at that point (quadratic with many of them) and could split it oddly, for instance
 * turn "a $$ b" above a "---" line into a heading "$$ b".
 */
function blockStart(this: TokenizerThis, src: string): number | undefined {
  let end = -1;
  const readEnd = (): number => (end < 0 ? (end = blockReadEnd(src, this.lexer.state.top)) : end);
  const open = src.length <= NEAR ? src.indexOf("$$") : indexWithin(src, "$$", NEAR);
  const at = open >= 0 || src.length <= NEAR ? open : indexWithin(src, "$$", readEnd());
  if (at < 0) return undefined;
  // Most formulas close on the line they open or soon after; look further only when needed.
  const near = findClosing(src, at + 3, at + NEAR);
  const closing = near >= 0 ? near : findClosing(src, at + 3, readEnd());
  return closing >= 0 ? at : undefined;
}

// Where the inline text rule stops reading: its match, plus the run of non-space characters after
// it that its e-mail look-ahead inspects.
function inlineReadEnd(src: string): number {
  const end = INLINE_TEXT.exec(src)?.[0].length ?? 0;
  NON_SPACE_RUN.lastIndex = end;
  NON_SPACE_RUN.test(src);
  return NON_SPACE_RUN.lastIndex + 1;
}

function inlineStart(src: string): number | undefined {
  const near = indexWithin(src, "$", NEAR);
  if (near >= 0 || src.length <= NEAR) return near >= 0 ? near : undefined;
  const at = indexWithin(src, "$", inlineReadEnd(src));
  return at >= 0 ? at : undefined;
}

/**
 * Where the closing "$$" of a display formula opening `src` stands: the first "$$" from index 3 on
 * (at least one character of content) that a line break or the end of the text follows.
 */
function findClosing(src: string, from: number, before = src.length): number {
  const text = before >= src.length ? src : src.slice(0, before + 2);
  for (let at = text.indexOf("$$", from); at >= 0 && at < before; at = text.indexOf("$$", at + 1)) {
    if (at + 2 === src.length || src.charCodeAt(at + 2) === 10) return at;
  }
  return -1;
}

const CLOSINGS = Symbol("display formula closings");

// What the last search in one run of the block lexer found, counted from the end of the text.
interface ClosingMemo {
  searchedLength: number;
  /** Distance from the end of the text of the closing found; -1 for none. */
  fromEnd: number;
}

type BlockRun = (Token[] | Tokens.Generic[]) & { [CLOSINGS]?: ClosingMemo };

/**
 * The closing for `src`, remembered per run of the block lexer. Within one run (one `tokens` list)
 * every `src` is a suffix of the one before, so a search that found no closing, or found the
 * first one, also answers for every later position before it. Without this, a long stretch of
 * lines opening with "$$" and never closed is searched to its end from every line: quadratic.
 * A block quote lexes its lines in several runs into one list, so inside quotes it searches afresh.
 */
function closingOf(src: string, run: BlockRun, remember: boolean): number {
  const memo = remember ? run[CLOSINGS] : undefined;
  if (memo && src.length <= memo.searchedLength) {
    if (memo.fromEnd < 0) return -1;
    const at = src.length - memo.fromEnd;
    if (at >= 3) return at;
  }
  const at = findClosing(src, 3);
  if (remember) run[CLOSINGS] = { searchedLength: src.length, fromEnd: at < 0 ? -1 : src.length - at };
  return at;
}

/** Display formulas: "$$", content, "$$", then line breaks or the end of the text. */
export const mathBlock: TokenizerAndRendererExtension = {
  name: "mathBlock",
  level: "block",
  start: blockStart,
  tokenizer(this: TokenizerThis, src: string, tokens: BlockRun): MathToken | undefined {
    // Cheap refusal first: the tokenizer runs at every block position.
    if (src.charCodeAt(0) !== DOLLAR || src.charCodeAt(1) !== DOLLAR) return undefined;
    const closing = closingOf(src, tokens, !this.lexer.state.inBlockquote);
    if (closing < 0) return undefined;
    CLOSING_BREAKS.lastIndex = closing + 2;
    CLOSING_BREAKS.test(src);
    return { type: "mathBlock", raw: src.slice(0, CLOSING_BREAKS.lastIndex), expr: src.slice(2, closing).trim() };
  },
  renderer(token) {
    return `<div class="math-block">${renderMath(String(token["expr"]), true)}</div>`;
  },
};

/** Inline formulas: "$", content without "$" or line break and not space-padded, "$" not before a digit. */
export const mathInline: TokenizerAndRendererExtension = {
  name: "mathInline",
  level: "inline",
  start: inlineStart,
  tokenizer(src: string): MathToken | undefined {
    if (src.charCodeAt(0) !== DOLLAR) return undefined;
    const match = INLINE.exec(src);
    const expr = match?.[1];
    if (!match || expr === undefined || expr.startsWith(" ") || expr.endsWith(" ")) return undefined;
    return { type: "mathInline", raw: match[0], expr };
  },
  renderer(token) {
    return renderMath(String(token["expr"]), false);
  },
};
