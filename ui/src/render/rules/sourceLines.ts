// Source lines: every block the parser mapped to the source carries the 1-based line it starts
// on, so the split view can pair the rendered blocks with the source and results can cite lines.
import type { MarkdownIt, RendererRule, StateCore, Token } from "markdown-it";

/** The attribute naming a block's first source line. */
export const LINE_ATTR = "data-line";

/** What the parse knows of where its text starts in the file (the front matter goes before). */
export interface LineEnv {
  /** The 0-based file line the parsed text starts on. */
  firstLine?: number;
}

// Raw HTML keeps the document's own tags; inline content lives inside its block; a table is
// marked as a whole (and a long one in each of its parts), which keeps long tables lean.
const UNMARKED = new Set(["inline", "html_block", "thead_open", "tbody_open", "tr_open", "th_open", "td_open"]);
// Blocks whose first line is a fence before the content.
const FENCED = new Set(["fence"]);

/** The number of line breaks in `text` before `body`, its end: where `body` starts, from 0. */
export function linesBefore(text: string, body: string): number {
  let breaks = 0;
  const end = text.length - body.length;
  for (let at = text.indexOf("\n"); at >= 0 && at < end; at = text.indexOf("\n", at + 1)) breaks++;
  return breaks;
}

function markLines(state: StateCore): void {
  const first = (state.env as LineEnv).firstLine ?? 0;
  for (const token of state.tokens) {
    if (token.nesting < 0 || token.map === null || UNMARKED.has(token.type)) continue;
    const start = token.map[0] + (FENCED.has(token.type) ? 1 : 0);
    token.attrSet(LINE_ATTR, String(first + start + 1));
  }
}

// Writes the line at the end of the first tag of what a rule of the viewer's own rendered (its
// attribute values are escaped, so the tag's first ">" ends it). At the end, so that the
// placeholders the sanitizer's follow-up looks for by their beginning stay as they were.
function withLine(inner: RendererRule): RendererRule {
  return (tokens, idx, options, env, self) => {
    const html = inner(tokens, idx, options, env, self);
    const line = (tokens[idx] as Token).attrGet(LINE_ATTR);
    return line === null ? html : html.replace(/^(<[a-zA-Z][^>]*)>/, `$1 ${LINE_ATTR}="${line}">`);
  };
}

// The block rules with renderers of their own, which write no attributes of the token.
const OWN_RENDERERS = ["heading_open", "fence", "code_block", "math_block", "callout_open"];

/** Set up after the rules whose renderers it wraps. */
export function sourceLineRules(md: MarkdownIt): void {
  md.core.ruler.push("source_lines", markLines);
  for (const name of OWN_RENDERERS) {
    const inner = md.renderer.rules[name];
    if (inner) md.renderer.rules[name] = withLine(inner);
  }
}
