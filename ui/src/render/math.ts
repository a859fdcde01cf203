// Formulas: the `mathBlock` and `mathInline` extensions and `renderMath` (KaTeX).
import katex from "katex";
import { Lexer, type TokenizerAndRendererExtension, type TokenizerThis, type Tokens } from "marked";
import { escapeHtml } from "./escape";

/** The token both formula extensions produce. */
export interface MathToken extends Tokens.Generic {
  type: "mathBlock" | "mathInline";
  raw: string;
  expr: string;
}

/** KaTeX's HTML for `expr`; a `code.math-error` with the escaped text if KaTeX throws anyway. */
export function renderMath(expr: string, displayMode: boolean): string {
  try {
    return katex.renderToString(expr, { displayMode, throwOnError: false, strict: false });
  } catch {
    return `<code class="math-error">${escapeHtml(expr)}</code>`;
  }
}

const BLOCK = /^\$\$([\s\S]+?)\$\$(?:\n+|$)/;
const INLINE = /^\$([^$\n]+?)\$(?!\d)/;
const DOLLAR = 36;

/**
 * The start hints mean "the first `$$` (or `$`) in the remaining text", and
 * the parser calls them at every paragraph and every run of plain text. A plain indexOf there
 * rescans the rest of the document (or paragraph) each time and makes parsing quadratic. The hint
 * only matters where the parser's text rule is about to read, so the search stops at the end of
 * what that rule (or a superset of it) would read plus the lines its look-aheads inspect: any
 * later `$` could not change the token, and the search costs no more than the token it precedes.
 */
const NEAR = 256;
const PARAGRAPH = Lexer.rules.block.gfm.paragraph;
const INLINE_TEXT = Lexer.rules.inline.gfm.text;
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

function blockStart(this: TokenizerThis, src: string): number | undefined {
  const near = indexWithin(src, "$$", NEAR);
  if (near >= 0 || src.length <= NEAR) return near >= 0 ? near : undefined;
  const at = indexWithin(src, "$$", blockReadEnd(src, this.lexer.state.top));
  return at >= 0 ? at : undefined;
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

/** Display formulas: "$$", content, "$$", then line breaks or the end of the text. */
export const mathBlock: TokenizerAndRendererExtension = {
  name: "mathBlock",
  level: "block",
  start: blockStart,
  tokenizer(src: string): MathToken | undefined {
    // Cheap refusal first: the tokenizer runs at every block position.
    if (src.charCodeAt(0) !== DOLLAR || src.charCodeAt(1) !== DOLLAR) return undefined;
    const match = BLOCK.exec(src);
    if (!match) return undefined;
    return { type: "mathBlock", raw: match[0], expr: (match[1] ?? "").trim() };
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
    if (!match || expr === undefined || /^\s|\s$/.test(expr)) return undefined;
    return { type: "mathInline", raw: match[0], expr };
  },
  renderer(token) {
    return renderMath(String(token["expr"]), false);
  },
};
