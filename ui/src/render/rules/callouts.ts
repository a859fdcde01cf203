// Callouts: a block quote at the top level whose first line is "> [!NOTE]" (or another type)
// becomes a titled box. Worked on the parsed tokens, so code that shows the syntax is untouched.
import type { MarkdownIt, StateCore, Token } from "markdown-it";
import { escapeHtml } from "../escape";

export interface CalloutType {
  icon: string;
  label: string;
}

/** The callout types by lower-case type word. */
export const calloutTypes: Readonly<Record<string, CalloutType>> = Object.freeze({
  note: { icon: "\u2139\uFE0F", label: "Note" },
  tip: { icon: "\u{1F4A1}", label: "Tip" },
  warning: { icon: "\u26A0\uFE0F", label: "Warning" },
  caution: { icon: "\u26D4", label: "Caution" },
  important: { icon: "\u2757", label: "Important" },
});

// The quote's first source line: ">" at its margin, at most one space, the type, then the title.
const MARKER_LINE = /^> ?\[!(note|tip|warning|caution|important)\][ \t]*(.*)$/i;
// The same marker at the start of the paragraph's text, as the parser leaves it.
const MARKER_TEXT = /^\[!(?:note|tip|warning|caution|important)\][ \t]*([^\n]*)(?:\n([^]*))?$/i;

function calloutType(word: string): CalloutType | undefined {
  return Object.hasOwn(calloutTypes, word) ? calloutTypes[word] : undefined;
}

// The source line `line` (0-based) of `src`, found from the nearest line start known so far.
function lineReader(src: string): (line: number) => string {
  const starts = [0];
  return (line) => {
    while (starts.length <= line) {
      const next = src.indexOf("\n", starts[starts.length - 1]);
      if (next < 0) return "";
      starts.push(next + 1);
    }
    const start = starts[line];
    const end = src.indexOf("\n", start);
    return src.slice(start, end < 0 ? src.length : end).replace(/\r$/, "");
  };
}

/**
 * Turns each marked quote into callout tokens: the quote's open and close, the marker line as the
 * title, and the lines written right under the marker as the body's first paragraph. Runs before
 * the inline parse, so the title and that paragraph are then parsed as any other text.
 */
function markCallouts(state: StateCore): void {
  const tokens = state.tokens;
  let sourceLine: ((line: number) => string) | null = null;
  for (let i = 0; i + 2 < tokens.length; i++) {
    const open = tokens[i];
    if (open.type !== "blockquote_open" || open.level !== 0 || !open.map) continue;
    const paragraph = tokens[i + 1];
    const inline = tokens[i + 2];
    if (paragraph.type !== "paragraph_open" || inline.type !== "inline") continue;
    sourceLine ??= lineReader(state.src);
    const marker = MARKER_LINE.exec(sourceLine(open.map[0]));
    const text = MARKER_TEXT.exec(inline.content);
    if (!marker || !text) continue;
    const type = (marker[1] ?? "").toLowerCase();
    open.type = "callout_open";
    open.meta = { type };
    paragraph.type = "callout_title_open";
    inline.content = (text[1] ?? "").trim() || (calloutType(type)?.label ?? type);
    const close = tokens[i + 3];
    close.type = "callout_title_close";
    const rest = text[2];
    const body = rest ? restParagraph(state, close, rest) : [];
    tokens.splice(i + 4, 0, new state.Token("callout_body_open", "div", 0), ...body);
    closeCallout(tokens, i + 4 + body.length + 1, open.level);
  }
}

// A paragraph of the marker paragraph's later lines, at the place of the title's close.
function restParagraph(state: StateCore, title: Token, content: string): Token[] {
  const open = new state.Token("paragraph_open", "p", 1);
  const inline = new state.Token("inline", "", 0);
  const close = new state.Token("paragraph_close", "p", -1);
  for (const token of [open, inline, close]) {
    token.block = true;
    token.level = title.level;
  }
  inline.level = title.level + 1;
  inline.content = content;
  inline.children = [];
  return [open, inline, close];
}

// The quote's close, the first blockquote_close at `level` from `from`, becomes the callout's.
function closeCallout(tokens: Token[], from: number, level: number): void {
  for (let i = from; i < tokens.length; i++) {
    const token = tokens[i];
    if (token.type === "blockquote_close" && token.level === level) {
      token.type = "callout_close";
      return;
    }
  }
}

export function calloutRules(md: MarkdownIt): void {
  md.core.ruler.after("block", "callouts", markCallouts);
  md.renderer.rules.callout_open = (tokens, idx) => {
    const type = String((tokens[idx].meta as { type: string }).type);
    const icon = calloutType(type)?.icon ?? calloutTypes.note.icon;
    return `<div class="callout callout-${escapeHtml(type)}"><div class="callout-title">${icon} `;
  };
  md.renderer.rules.callout_title_open = () => "";
  md.renderer.rules.callout_title_close = () => "</div>";
  md.renderer.rules.callout_body_open = () => '<div class="callout-body">\n';
  md.renderer.rules.callout_close = () => "</div></div>\n";
}
