// Callouts: mark "> [!NOTE]" lines before parsing, expand the marked quotes after it.
import { escapeHtml } from "./escape";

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

const FALLBACK_ICON = "\u2139\uFE0F";
const MARKER = "\u{1F4CC}CALLOUT:";

// ">" first on the line, at most one space, the type, then spaces or tabs and the title up to the
// line's end. Lines end at LF or CR only: "m" alone would also split at U+2028, which the parser doesn't.
const MARKER_LINE = /(?<![^\n\r])> ?\[!(note|tip|warning|caution|important)\][ \t]*([^\n\r]*)/gi;

function calloutType(word: string): CalloutType | undefined {
  return Object.hasOwn(calloutTypes, word) ? calloutTypes[word] : undefined;
}

/** Rewrites every callout marker line into "> 📌CALLOUT:TYPE|Title". */
export function markCallouts(body: string): string {
  if (!body.includes("[!")) return body;
  return body.replace(MARKER_LINE, (_line, word: string, rest: string) => {
    const title = rest.trim() || (calloutType(word.toLowerCase())?.label ?? word);
    return `> ${MARKER}${word.toUpperCase()}|${title}`;
  });
}

// The rest of a marked quote's head after "<blockquote>"; its body runs to the first
// "</blockquote>" after it. Sticky, so each candidate is tried in place.
// The title is the first line of the marker paragraph and may hold inline markup. Quote lines
// written right under the marker line continue that paragraph; they are the start of the body,
// not part of the title (otherwise "> [!NOTE]" over "> Text with `code`" stays a raw quote).
const HEAD_REST = /\s*<p>\uD83D\uDCCCCALLOUT:(\w+)\|(.*?)(?:\n([^]*?))?<\/p>/y;
const QUOTE_START = "<blockquote>";
const QUOTE_END = "</blockquote>";

/** Replaces every block quote that starts with a marker paragraph by a callout box. */
export function expandCallouts(html: string): string {
  if (!html.includes(MARKER)) return html;
  const parts: string[] = [];
  let done = 0;
  for (let at = html.indexOf(QUOTE_START); at >= 0; at = html.indexOf(QUOTE_START, at + 1)) {
    if (at < done) continue;
    HEAD_REST.lastIndex = at + QUOTE_START.length;
    const head = HEAD_REST.exec(html);
    if (!head) continue;
    const end = html.indexOf(QUOTE_END, HEAD_REST.lastIndex);
    // No closing tag after this head means none after any later head either: stop, as the
    // quote pattern would after failing at every later position (and without its rescans).
    if (end < 0) break;
    const rest = head[3] ? `\n<p>${head[3]}</p>` : "";
    parts.push(html.slice(done, at), calloutBox(head[1] ?? "", head[2] ?? "", rest + html.slice(HEAD_REST.lastIndex, end)));
    done = end + QUOTE_END.length;
    at = done - 1;
  }
  if (done === 0) return html;
  parts.push(html.slice(done));
  return parts.join("");
}

// `title` and `body` are parser HTML already; only the type word goes into an attribute.
function calloutBox(word: string, title: string, body: string): string {
  const type = word.toLowerCase();
  const icon = calloutType(type)?.icon ?? FALLBACK_ICON;
  return (
    `<div class="callout callout-${escapeHtml(type)}">` +
    `<div class="callout-title">${icon} ${title}</div>` +
    `<div class="callout-body">${body}</div></div>`
  );
}
