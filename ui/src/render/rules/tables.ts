// Tables: column alignment written as GitHub writes it, an `align` attribute on each cell.
import type { MarkdownIt, StateCore } from "markdown-it";

const ALIGN = /^text-align:(left|center|right)$/;

function alignAttributes(state: StateCore): void {
  for (const token of state.tokens) {
    if ((token.type !== "th_open" && token.type !== "td_open") || !token.attrs) continue;
    const style = token.attrGet("style");
    const align = style === null ? null : ALIGN.exec(String(style));
    if (!align) continue;
    token.attrs = token.attrs.filter(([name]) => name !== "style");
    token.attrSet("align", align[1]);
  }
}

export function tableRules(md: MarkdownIt): void {
  md.core.ruler.after("block", "table_align", alignAttributes);
}
