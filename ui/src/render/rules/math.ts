// Formulas: "$$ … $$" blocks and "$ … $" in a line, typeset by KaTeX when rendered.
import type { MarkdownIt, StateBlock, StateInline } from "markdown-it";
import { renderMath } from "../math";

const DOLLAR = 0x24;
const BACKSLASH = 0x5c;
const BACKTICK = 0x60;
const NEWLINE = 0x0a;

function isSpace(code: number): boolean {
  return code === 0x20 || code === 0x09;
}

function isDigit(code: number): boolean {
  return code >= 0x30 && code <= 0x39;
}

// Where a search for the closing line found none, per end line and container indent: every later
// opener in the same stretch would search the same lines, so a run of unclosed "$$" lines stays
// linear.
const NO_CLOSING = Symbol("no closing line");
type Searched = Map<string, number>;

/**
 * A display formula: a line starting with "$$", up to the first line (it may be the same one)
 * that ends with "$$", with at least one character between them. Unclosed, it is no formula.
 */
function mathBlock(state: StateBlock, startLine: number, endLine: number, silent: boolean): boolean {
  if (state.sCount[startLine] - state.blkIndent >= 4) return false;
  const src = state.src;
  const start = state.bMarks[startLine] + state.tShift[startLine];
  const max = state.eMarks[startLine];
  if (max - start < 2 || src.charCodeAt(start) !== DOLLAR || src.charCodeAt(start + 1) !== DOLLAR) return false;
  const first = src.slice(start + 2, max).trimEnd();

  let last = startLine;
  let content: string;
  if (first.length >= 3 && first.endsWith("$$")) {
    content = first.slice(0, -2);
  } else {
    last = closingLine(state, startLine, endLine);
    if (last < 0) return false;
    const end = state.src.slice(state.bMarks[last] + state.tShift[last], state.eMarks[last]).trimEnd();
    content = `${first}\n${state.getLines(startLine + 1, last, state.blkIndent, true)}${end.slice(0, -2)}`;
  }
  if (content.trim() === "") return false;
  if (silent) return true;
  const token = state.push("math_block", "math", 0);
  token.block = true;
  token.content = content.trim();
  token.markup = "$$";
  token.map = [startLine, last + 1];
  state.line = last + 1;
  return true;
}

// The first line after `startLine` that ends with "$$", within the container; -1 when none.
function closingLine(state: StateBlock, startLine: number, endLine: number): number {
  const searched = ((state.env as Record<symbol, Searched>)[NO_CLOSING] ??= new Map());
  const key = `${endLine}:${state.blkIndent}`;
  const from = searched.get(key);
  if (from !== undefined && from <= startLine) return -1;
  for (let line = startLine + 1; line < endLine; line++) {
    const empty = state.isEmpty(line);
    if (!empty && state.sCount[line] < state.blkIndent) break;
    if (empty) continue;
    const text = state.src.slice(state.bMarks[line] + state.tShift[line], state.eMarks[line]).trimEnd();
    if (text.endsWith("$$")) return line;
  }
  searched.set(key, startLine);
  return -1;
}

/**
 * A formula in a line: "$", content, "$". The content neither starts nor ends with a space,
 * holds no line break and no backtick (a code span binds tighter than a formula), and the
 * closing "$" is not followed by a digit ("$5 and $6" is prose). "$$ … $$" in a line is one too.
 */
function mathInline(state: StateInline, silent: boolean): boolean {
  const src = state.src;
  const start = state.pos;
  if (src.charCodeAt(start) !== DOLLAR) return false;
  const marks = src.charCodeAt(start + 1) === DOLLAR ? 2 : 1;
  const from = start + marks;
  const close = closingDollar(src, from, state.posMax);
  if (close < 0 || close === from) return false;
  if (marks === 2 && src.charCodeAt(close + 1) !== DOLLAR) return false;
  const after = close + marks;
  if (isSpace(src.charCodeAt(from)) || isSpace(src.charCodeAt(close - 1)) || isDigit(src.charCodeAt(after)))
    return false;
  if (!silent) {
    const token = state.push("math_inline", "math", 0);
    token.content = src.slice(from, close);
    token.markup = marks === 2 ? "$$" : "$";
  }
  state.pos = after;
  return true;
}

// The next unescaped "$" from `from`, or -1 where a line break or a backtick comes first.
function closingDollar(src: string, from: number, max: number): number {
  for (let at = from; at < max; at++) {
    const code = src.charCodeAt(at);
    if (code === DOLLAR) return at;
    if (code === NEWLINE || code === BACKTICK) return -1;
    if (code === BACKSLASH) at++;
  }
  return -1;
}

// The equations numbered so far in the render (each row of an "align", each "equation").
const EQUATIONS = Symbol("numbered equations");
const EQUATION_NUMBER = /<span class="eqn-num"><\/span>/g;

/**
 * The numbers of numbered equations, written into the HTML in document order. The typesetter
 * leaves them to a style sheet counter, which this web view starts afresh at every equation.
 */
function numberEquations(html: string, env: Record<symbol, number>): string {
  if (!html.includes('"eqn-num"')) return html;
  return html.replace(
    EQUATION_NUMBER,
    () => `<span class="eqn-num" data-eqn="${(env[EQUATIONS] = (env[EQUATIONS] ?? 0) + 1)}"></span>`,
  );
}

export function mathRules(md: MarkdownIt): void {
  md.block.ruler.before("fence", "math_block", mathBlock, { alt: ["paragraph", "reference", "blockquote", "list"] });
  md.inline.ruler.after("escape", "math_inline", mathInline);
  md.renderer.rules.math_block = (tokens, idx, _options, env) =>
    `<div class="math-block">${numberEquations(renderMath(tokens[idx].content, true), env as Record<symbol, number>)}</div>`;
  md.renderer.rules.math_inline = (tokens, idx) => renderMath(tokens[idx].content, false);
}
