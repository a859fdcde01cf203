// Blocks nested deeper than the parser's bound (which keeps its recursion off the stack's end)
// keep their text: the parser alone would drop every line past it.
import type { MarkdownIt, StateBlock } from "markdown-it";

// What lies past the bound, as one paragraph of its lines.
function keepAsParagraph(state: StateBlock, startLine: number, endLine: number): void {
  const first = state.skipEmptyLines(startLine);
  const content = first < endLine ? state.getLines(first, endLine, state.blkIndent, false).trim() : "";
  state.line = endLine;
  if (content === "") return;
  const open = state.push("paragraph_open", "p", 1);
  open.map = [first, endLine];
  const inline = state.push("inline", "", 0);
  inline.content = content;
  inline.map = [first, endLine];
  inline.children = [];
  state.push("paragraph_close", "p", -1);
}

export function depthBoundRules(md: MarkdownIt): void {
  const tokenize = md.block.tokenize.bind(md.block);
  md.block.tokenize = (state, startLine, endLine) => {
    if (state.level >= md.options.maxNesting) keepAsParagraph(state, startLine, endLine);
    else tokenize(state, startLine, endLine);
  };
}
