// Fenced and indented code: framed and coloured code, or a diagram placeholder for "mermaid".
import type { MarkdownIt } from "markdown-it";
import { renderCode } from "../code";

// A numeric reference to no character stands for U+FFFD, as CommonMark reads it; the parser's
// unescaping leaves such a reference as written.
const INVALID_NUMERIC_REFERENCE = /&#(?:[xX][0-9a-fA-F]{1,6}|[0-9]{1,7});/g;

// The parser keeps the code's last line break, which a pre does not show: it goes, unless the
// code ends with a blank line, which only shows with the break after it.
const withoutLastBreak = (content: string): string =>
  content.endsWith("\n") && !content.endsWith("\n\n") ? content.slice(0, -1) : content;

export function codeBlockRules(md: MarkdownIt): void {
  // The info string with its backslash escapes and character references resolved.
  const info = (raw: string): string => md.utils.unescapeAll(raw).replace(INVALID_NUMERIC_REFERENCE, "\uFFFD");
  md.renderer.rules.fence = (tokens, idx) => renderCode(withoutLastBreak(tokens[idx].content), info(tokens[idx].info));
  md.renderer.rules.code_block = (tokens, idx) => renderCode(withoutLastBreak(tokens[idx].content), "");
}
