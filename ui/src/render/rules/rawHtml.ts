// Raw HTML as the document wrote it, less the tags that would swallow what follows: the ones
// GFM's tag filter names, and SVG or MathML tags in a line of prose outside a whole drawing or
// formula ("a single root <g> element"), which are shown as the text they are.
import type { MarkdownIt, RendererRule, StateCore, Token } from "markdown-it";
import { escapeHtml, filterDisallowedTags } from "../escape";
import { isForeignTag } from "../foreignTags";

const ROOT = /^<(\/?)(svg|math)(?=[\s/>])[^>]*?(\/?)>$/i;

interface TagMeta {
  asText?: boolean;
}

// The index of the token closing the drawing opened at `open`, or -1 when the line has none.
function rootClose(children: Token[], open: number, name: string): number {
  let depth = 0;
  for (let i = open; i < children.length; i++) {
    const token = children[i];
    if (token.type !== "html_inline") continue;
    const root = ROOT.exec(token.content);
    if (!root || root[2].toLowerCase() !== name || root[3]) continue;
    depth += root[1] ? -1 : 1;
    if (depth === 0) return i;
  }
  return -1;
}

function markStrayForeignTags(state: StateCore): void {
  for (const block of state.tokens) {
    const children = block.children;
    if (block.type !== "inline" || !children) continue;
    let drawingEnd = -1;
    for (let i = 0; i < children.length; i++) {
      const token = children[i];
      if (token.type !== "html_inline" || i <= drawingEnd || !isForeignTag(token.content)) continue;
      const root = ROOT.exec(token.content);
      const end = root && !root[1] && !root[3] ? rootClose(children, i, root[2].toLowerCase()) : -1;
      if (end >= 0) drawingEnd = end;
      else if (!(root && root[3])) token.meta = { asText: true } satisfies TagMeta;
    }
  }
}

const block: RendererRule = (tokens, idx) => filterDisallowedTags(tokens[idx].content);

const inline: RendererRule = (tokens, idx) => {
  const token = tokens[idx];
  return (token.meta as TagMeta | null)?.asText ? escapeHtml(token.content) : filterDisallowedTags(token.content);
};

export function rawHtmlRules(md: MarkdownIt): void {
  md.core.ruler.after("inline", "stray_foreign_tags", markStrayForeignTags);
  md.renderer.rules.html_block = block;
  md.renderer.rules.html_inline = inline;
}
