// Footnotes: markdown-it-footnote's parsing, written out as GitHub writes footnotes (ids from the
// labels, one "Footnotes" section at the end), with GitHub's first definition of a label winning.
import type { MarkdownIt, RendererRule, StateCore, Token } from "markdown-it";
import footnotePlugin from "markdown-it-footnote";
import { escapeAttribute } from "../escape";

interface NoteMeta {
  id: number;
  subId?: number;
  label?: string;
}

const meta = (token: Token): NoteMeta => token.meta as unknown as NoteMeta;
const anchor = (token: Token): string => encodeURIComponent(meta(token).label ?? String(meta(token).id + 1));
// The second and later references to a note get "-2", "-3" … after the first one's id.
const refId = (token: Token): string => {
  const sub = meta(token).subId ?? 0;
  return `footnote-ref-${anchor(token)}${sub > 0 ? `-${sub + 1}` : ""}`;
};

const reference: RendererRule = (tokens, idx) => {
  const token = tokens[idx];
  return (
    `<sup><a id="${escapeAttribute(refId(token))}" href="#footnote-${escapeAttribute(anchor(token))}" ` +
    `data-footnote-ref aria-describedby="footnote-label">${meta(token).id + 1}</a></sup>`
  );
};

const backReference: RendererRule = (tokens, idx) => {
  const token = tokens[idx];
  const sub = meta(token).subId ?? 0;
  const label = escapeAttribute(meta(token).label ?? String(meta(token).id + 1));
  return (
    ` <a href="#${escapeAttribute(refId(token))}" data-footnote-backref aria-label="Back to reference ${label}">` +
    `↩${sub > 0 ? `<sup>${sub + 1}</sup>` : ""}</a>`
  );
};

interface FootnoteEnv {
  footnotes?: { list?: { label?: string; count: number }[] };
}

/**
 * Gathers the notes at the end of the document, in the order of their first reference, each
 * with one link back per reference; notes never referenced are left out, and of two definitions
 * of one label the first wins, as on GitHub. In place of the plugin's own gathering, which
 * copies the whole token list once per note.
 */
function gatherNotes(state: StateCore): void {
  const definitions = new Map<string, Token[]>();
  const kept: Token[] = [];
  let current: Token[] | null = null;
  let label = "";
  for (const token of state.tokens) {
    if (token.type === "footnote_reference_open") {
      current = [];
      label = String(meta(token).label);
    } else if (token.type === "footnote_reference_close") {
      if (current && !definitions.has(label)) definitions.set(label, current);
      current = null;
    } else (current ?? kept).push(token);
  }
  const list = (state.env as FootnoteEnv).footnotes?.list;
  if (!list || list.length === 0) {
    state.tokens = kept;
    return;
  }
  const token = (type: string, nesting: -1 | 0 | 1, noteMeta?: NoteMeta): Token => {
    const t = new state.Token(type, "", nesting);
    if (noteMeta) t.meta = noteMeta as unknown as Record<string, unknown>;
    return t;
  };
  kept.push(token("footnote_block_open", 1));
  list.forEach((note, id) => {
    kept.push(token("footnote_open", 1, { id, label: note.label }));
    const body = definitions.get(note.label ?? "") ?? [];
    const last = body.at(-1)?.type === "paragraph_close" ? body.at(-1) : undefined;
    kept.push(...(last ? body.slice(0, -1) : body));
    for (let subId = 0; subId < Math.max(1, note.count); subId++)
      kept.push(token("footnote_anchor", 0, { id, subId, label: note.label }));
    if (last) kept.push(last);
    kept.push(token("footnote_close", -1));
  });
  kept.push(token("footnote_block_close", -1));
  state.tokens = kept;
}

export function footnoteRules(md: MarkdownIt): void {
  md.use(footnotePlugin);
  // "^[inline notes]" are not GitHub's.
  md.inline.ruler.disable("footnote_inline");
  md.core.ruler.at("footnote_tail", gatherNotes);
  const rules = md.renderer.rules;
  rules.footnote_ref = reference;
  rules.footnote_anchor = backReference;
  rules.footnote_block_open = () =>
    '<section class="footnotes" data-footnotes>\n<h2 id="footnote-label" class="sr-only">Footnotes</h2>\n<ol>\n';
  rules.footnote_block_close = () => "</ol>\n</section>\n";
  rules.footnote_open = (tokens, idx) => `<li id="footnote-${escapeAttribute(anchor(tokens[idx]))}">\n`;
  rules.footnote_close = () => "</li>\n";
}
