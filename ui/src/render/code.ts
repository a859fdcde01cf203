// Code blocks: diagram placeholders for "mermaid", framed and coloured code otherwise.
import hljs from "highlight.js/lib/common";
import { addDiagram, diagramSource } from "./diagrams";
import { escapeAttribute, escapeHtml } from "./escape";

// The labels as rendered; the page words them in the reader's language on insertion
// (`labelControls`), so the rendered HTML itself does not depend on the language.
export const COPY_LABEL = "复制";
export const LOADING_TEXT = "图表渲染中…";

/** The diagram placeholder for the source at `index` of the diagram store. */
export function diagramPlaceholder(index: number, source: string): string {
  return (
    `<div class="mermaid-block" data-mermaid="${index}" data-src="${escapeAttribute(source)}">` +
    `<div class="mermaid-loading">${LOADING_TEXT}</div></div>`
  );
}

// The sanitizer's default policy drops attribute values holding "-->" (nearly every flowchart)
// or "</style", as they could end a comment or raw text once the HTML is parsed again.
const PLACEHOLDER_START = '<div class="mermaid-block" data-mermaid="';
// The number, and then the end of the tag (after the block's source line, if noted): no source left.
const STRIPPED_REST = /(\d+)"(?=(?: data-line="\d+")?>)/y;

/**
 * Writes the source back into placeholders that lost `data-src` in the sanitizer. Fully escaped,
 * the value holds no raw "<", ">" or quote, so it cannot end anything when the HTML is parsed.
 */
export function restoreDiagramSources(html: string): string {
  const parts: string[] = [];
  let done = 0;
  for (let at = html.indexOf(PLACEHOLDER_START); at >= 0; at = html.indexOf(PLACEHOLDER_START, at + 1)) {
    STRIPPED_REST.lastIndex = at + PLACEHOLDER_START.length;
    const rest = STRIPPED_REST.exec(html);
    const source = rest?.[1] === undefined ? null : diagramSource(Number(rest[1]));
    if (source === null) continue;
    parts.push(html.slice(done, STRIPPED_REST.lastIndex - 1), `" data-src="${escapeAttribute(source)}`);
    done = STRIPPED_REST.lastIndex - 1;
  }
  if (done === 0) return html;
  parts.push(html.slice(done));
  return parts.join("");
}

/**
 * Code longer than this is shown uncoloured: colouring takes seconds for megabytes, and its
 * hundreds of thousands of spans make the page slow to lay out and to search.
 */
export const COLOUR_LIMIT = 200_000;

// Only a language highlight.js knows by name or alias is coloured; there is no auto-detection.
function colour(code: string, word: string): string {
  if (word === "" || code.length > COLOUR_LIMIT || !hljs.getLanguage(word)) return escapeHtml(code);
  try {
    return hljs.highlight(code, { language: word }).value;
  } catch {
    return escapeHtml(code);
  }
}

/** A code block's HTML: `info` is its info string (empty for indented code), already unescaped. */
export function renderCode(text: string, info: string): string {
  const trimmed = info.trim();
  if (trimmed === "mermaid") return diagramPlaceholder(addDiagram(text), text);
  const word = /^\S*/.exec(trimmed)?.[0] ?? "";
  const label = escapeHtml(word === "" ? "text" : word);
  return (
    `<div class="code-block"><div class="code-header"><span>${label}</span>` +
    `<button class="code-copy" type="button">${COPY_LABEL}</button></div>` +
    `<pre><code class="hljs language-${escapeAttribute(word)}">${colour(text, word)}</code></pre></div>\n`
  );
}
