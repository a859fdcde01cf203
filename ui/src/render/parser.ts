// The parser set-up: one markdown-it instance per page, with the viewer's rules in one ordered
// list, and the parse given back in slices of whole top-level blocks.
import markdownIt, { type MarkdownIt, type Token } from "markdown-it";
import type { HeadingLog } from "./headings";
import { addressPolicyRules } from "./rules/addressPolicy";
import { autolinkPolicyRules } from "./rules/autolinkPolicy";
import { autolinkRules } from "./rules/autolinks";
import { calloutRules } from "./rules/callouts";
import { codeBlockRules } from "./rules/codeBlocks";
import { depthBoundRules } from "./rules/depthBound";
import { emojiRules } from "./rules/emoji";
import { footnoteRules } from "./rules/footnotes";
import { headingRules, type RenderEnv } from "./rules/headings";
import { mathRules } from "./rules/math";
import { rawHtmlRules } from "./rules/rawHtml";
import { sourceLineRules, type LineEnv } from "./rules/sourceLines";
import { strikethroughRules } from "./rules/strikethrough";
import { tablePartRules } from "./rules/tableParts";
import { tableRules } from "./rules/tables";
import { taskListRules } from "./rules/taskLists";

/**
 * What the viewer adds to CommonMark, in the order it is set up. Each rule places itself among
 * the parser's own (the footnotes before the callouts, which run on whole block quotes, and the
 * link rules before the autolink policy that judges what they made); the source lines come last,
 * as they mark the blocks the others made.
 */
const RULES: readonly ((md: MarkdownIt) => void)[] = [
  depthBoundRules,
  tableRules,
  tablePartRules,
  strikethroughRules,
  taskListRules,
  autolinkRules,
  autolinkPolicyRules,
  emojiRules,
  footnoteRules,
  mathRules,
  calloutRules,
  headingRules,
  codeBlockRules,
  rawHtmlRules,
  addressPolicyRules,
  sourceLineRules,
];

function createParser(): MarkdownIt {
  const md = markdownIt({ html: true, breaks: false, typographer: false });
  // Which addresses stay is the sanitizer's one policy; the parser keeps every link a link.
  md.validateLink = () => true;
  // Addresses as written, percent-encoded where they must be; host names are not rewritten
  // into their ASCII form.
  md.normalizeLink = (url) => md.utils.lib.mdurl.encode(url);
  for (const rule of RULES) rule(md);
  return md;
}

let instance: MarkdownIt | null = null;

function parser(): MarkdownIt {
  instance ??= createParser();
  return instance;
}

/** Parses `body` to HTML, writing its headings into `log`. Throws what the parser throws. */
export function parseMarkdown(body: string, log: HeadingLog): string {
  let html = "";
  for (const slice of parseInSlices(body, log, Infinity)) if (slice !== null) html += slice.html;
  return html;
}

/**
 * A slice's HTML, and where in it the document wrote raw HTML: `raw` holds the [start, end)
 * offsets of the runs of whole top-level blocks that carry some, in order. Everything outside
 * them comes from the viewer's own rules, which escape all text and hold every address to the
 * sanitizer's policy: it needs no sanitizing.
 */
export interface Slice {
  html: string;
  raw: [number, number][];
}

/** What `parseInSlices` gives between slices: a point where the caller may pause. */
export type PausePoint = null;

/**
 * Parses `body` (which starts on the file's line `firstLine`, from 0) and gives its HTML in slices of whole top-level blocks of about `sliceChars`
 * characters of text each, in document order, with a pause point after the parse and between
 * slices. A slice never ends inside raw HTML left open, so each slice's HTML stands on its own.
 * Throws what the parser throws.
 */
export function* parseInSlices(
  body: string,
  log: HeadingLog,
  sliceChars: number,
  firstLine = 0,
): Generator<Slice | PausePoint, void, undefined> {
  const md = parser();
  const env: RenderEnv & LineEnv = { log, firstLine };
  const tokens = md.parse(body, env);
  yield null;
  for (const slice of blockSlices(tokens, sliceChars)) {
    let html = "";
    const raw: [number, number][] = [];
    for (const run of blockRuns(slice)) {
      const start = html.length;
      html += md.renderer.render(run.tokens, md.options, env);
      if (run.raw && html.length > start) raw.push([start, html.length]);
    }
    yield { html, raw };
  }
}

const writesRawHtml = (t: Token): boolean =>
  t.type === "html_block" || (t.type === "inline" && t.children?.some((c) => c.type === "html_inline") === true);

// The slice's top-level blocks in runs that either all carry raw HTML or none does; a run with
// raw HTML ends only where none of it is left open, so each run stands on its own.
function* blockRuns(tokens: Token[]): Generator<{ tokens: Token[]; raw: boolean }, void, undefined> {
  let start = 0;
  let blockStart = 0;
  let depth = 0;
  let open = 0;
  let runRaw = false;
  let blockRaw = false;
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i] as Token;
    depth += token.nesting;
    if (writesRawHtml(token)) {
      blockRaw = true;
      open = rawHtmlDepth(token, open);
    }
    if (depth !== 0 || open !== 0) continue;
    // A block ends here: it starts a new run when its kind differs from the run's.
    if (blockRaw !== runRaw && blockStart > start) {
      yield { tokens: tokens.slice(start, blockStart), raw: runRaw };
      start = blockStart;
    }
    runRaw = blockRaw;
    blockRaw = false;
    blockStart = i + 1;
  }
  // What follows the last ended block is a block left open (raw HTML never closed).
  if (blockStart < tokens.length && blockRaw !== runRaw && blockStart > start) {
    yield { tokens: tokens.slice(start, blockStart), raw: runRaw };
    start = blockStart;
    runRaw = blockRaw;
  }
  if (start < tokens.length) yield { tokens: tokens.slice(start), raw: runRaw || blockRaw };
}

// Top-level blocks grouped up to about `sliceChars` of text, cut only where no raw HTML is open.
function* blockSlices(tokens: Token[], sliceChars: number): Generator<Token[], void, undefined> {
  let start = 0;
  let size = 0;
  let depth = 0;
  let open = 0;
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i] as Token;
    depth += token.nesting;
    size += token.content.length;
    if (token.type === "html_block" || (token.type === "inline" && token.content.includes("<")))
      open = rawHtmlDepth(token, open);
    if (depth === 0 && size >= sliceChars && open === 0) {
      yield tokens.slice(start, i + 1);
      start = i + 1;
      size = 0;
    }
  }
  if (start < tokens.length || tokens.length === 0) yield tokens.slice(start);
}

const TAG = /<(\/?)([a-zA-Z][a-zA-Z0-9-]*)\b[^>]*?(\/?)>/g;
const VOID = new Set([
  "area",
  "base",
  "br",
  "col",
  "embed",
  "hr",
  "img",
  "input",
  "link",
  "meta",
  "source",
  "track",
  "wbr",
]);

// The count of raw HTML elements left open after `token`, starting from `depth`. Errs towards
// "open" (a tag the browser would close on its own keeps the count up), which only makes a
// slice longer; a stray closing tag never makes the count negative.
function rawHtmlDepth(token: Token, depth: number): number {
  let open = depth;
  const pieces = token.type === "html_block" ? [token] : (token.children ?? []).filter((t) => t.type === "html_inline");
  for (const piece of pieces) {
    for (const [, closing, name, selfClosing] of piece.content.matchAll(TAG)) {
      if (VOID.has((name ?? "").toLowerCase()) || selfClosing) continue;
      open = closing ? Math.max(0, open - 1) : open + 1;
    }
  }
  return open;
}
