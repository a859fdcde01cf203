// Emoji shortcodes as github.com shows them: ":tada:" becomes 🎉 when the name is one it knows
// (the full list of markdown-it-emoji); an unknown name, text emoticons such as ":)", code, raw
// code elements and the text of bare addresses stay as written.
import type { MarkdownIt, StateCore, Token } from "markdown-it";
import EMOJI from "markdown-it-emoji/lib/data/full.mjs";

// A name between colons: what the list's names are made of. Looked up in the table, so a long
// alternation of every name is never compiled (slow in the page's engine).
const SHORTCODE = /:([a-z0-9_+-]+):/;
// Raw HTML elements whose text github.com leaves alone.
const RAW_CODE = /^<(\/?)(code|pre|tt|kbd|samp)\b/i;

/** The emoji `name` stands for, or null when github.com does not know it. */
export function emojiFor(name: string): string | null {
  return Object.prototype.hasOwnProperty.call(EMOJI, name) ? (EMOJI[name] ?? null) : null;
}

// `text`'s content cut into text and emoji tokens; null when it holds no known shortcode.
function splitShortcodes(state: StateCore, text: Token): Token[] | null {
  const content = text.content;
  const pieces: Token[] = [];
  const scan = new RegExp(SHORTCODE.source, "g");
  let last = 0;
  for (let match = scan.exec(content); match !== null; match = scan.exec(content)) {
    const emoji = emojiFor(match[1] ?? "");
    const end = match.index + match[0].length;
    if (emoji === null) {
      // The closing colon of an unknown name may open a known one (":no:tada:").
      scan.lastIndex = end - 1;
      continue;
    }
    if (match.index > last) pieces.push(textToken(state, content.slice(last, match.index), text.level));
    const token = new state.Token("emoji", "", 0);
    token.content = emoji;
    token.markup = match[1] ?? "";
    token.level = text.level;
    pieces.push(token);
    last = end;
  }
  if (pieces.length === 0) return null;
  if (last < content.length) pieces.push(textToken(state, content.slice(last), text.level));
  return pieces;
}

function textToken(state: StateCore, content: string, level: number): Token {
  const token = new state.Token("text", "", 0);
  token.content = content;
  token.level = level;
  return token;
}

// Replaces the shortcodes in the text of one inline block, outside bare addresses' text and raw code elements.
function replaceInline(state: StateCore, inline: Token): void {
  const children = inline.children ?? [];
  if (!children.some((t) => t.type === "text" && t.content.includes(":"))) return;
  const out: Token[] = [];
  let inAddress = 0;
  let inCode = 0;
  for (const token of children) {
    if ((token.type === "link_open" || token.type === "link_close") && token.info === "auto")
      inAddress += token.nesting;
    const raw = token.type === "html_inline" ? RAW_CODE.exec(token.content) : null;
    if (raw) inCode = Math.max(0, inCode + (raw[1] ? -1 : 1));
    const pieces = token.type === "text" && inAddress === 0 && inCode === 0 ? splitShortcodes(state, token) : null;
    if (pieces) out.push(...pieces);
    else out.push(token);
  }
  inline.children = out;
}

function replaceShortcodes(state: StateCore): void {
  for (const token of state.tokens) if (token.type === "inline") replaceInline(state, token);
}

export function emojiRules(md: MarkdownIt): void {
  md.core.ruler.after("linkify", "emoji", replaceShortcodes);
  md.renderer.rules.emoji = (tokens, idx) => tokens[idx]?.content ?? "";
}
