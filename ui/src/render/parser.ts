// The parser set-up: one marked instance per page, its pieces in a fixed order.
import { Lexer, Marked, type Token, type Tokens } from "marked";
import { anchorParserRules } from "./anchoredRules";
import { renderCode } from "./code";
import { filterDisallowedTags } from "./escape";
import { footnotes } from "./footnotes";
import { renderHeading, type HeadingLog } from "./headings";
import { mathBlock, mathInline } from "./math";
import { setextTokenizer } from "./setext";

interface ParserStore {
  marked: Marked | null;
  /** The heading list and slug counts of the render in progress; null between renders. */
  log: HeadingLog | null;
}

// The second piece of module state the design names: the set-up made once per page, and the
// slot through which its (once-registered) heading override reaches the render in progress.
const store: ParserStore = { marked: null, log: null };

function activeLog(): HeadingLog {
  if (!store.log) throw new Error("[QUEX] heading rendered outside a render");
  return store.log;
}

// The addresses a click opens (links.ts): external ones in the system browser.
const OPENABLE = /^(?:https?|mailto):/i;

function createParser(): Marked {
  anchorParserRules();
  return new Marked(
    { gfm: true, breaks: false, pedantic: false, silent: false, async: false },
    { extensions: [mathBlock, mathInline] },
    { tokenizer: setextTokenizer },
    ...footnotes(),
    {
      renderer: {
        code: (token: Tokens.Code) => renderCode(token),
        // Raw HTML, block or inline: never code, whose text the parser escapes on its own.
        html: (token: Tokens.HTML | Tokens.Tag) => filterDisallowedTags(token.text),
        link(token: Tokens.Link) {
          // An autolink the viewer could not open ("<irc:…>", "<made-up:…>") is its text, not a
          // link that leads nowhere; http(s) and mailto ones, and every other link, render as usual.
          if (token.autolink && !OPENABLE.test(token.href)) return this.parser.parseInline(token.tokens);
          return false;
        },
        heading(token: Tokens.Heading) {
          return renderHeading(token, this.parser.parseInline(token.tokens), activeLog());
        },
      },
    },
  );
}

function parser(): Marked {
  store.marked ??= createParser();
  return store.marked;
}

/** Parses `body` to HTML, writing its headings into `log`. Throws what the parser throws. */
export function parseMarkdown(body: string, log: HeadingLog): string {
  let html = "";
  for (const slice of parseInSlices(body, log, Infinity)) if (slice !== null) html += slice;
  return html;
}

/** What `parseInSlices` gives between slices: a point where the caller may pause. */
export type PausePoint = null;

// Paragraphs, headings and other inline runs read between two pause points.
const INLINE_RUNS_PER_STEP = 256;

/**
 * Parses `body` in slices of whole top-level blocks of about `sliceChars` characters of source
 * each, giving each slice's HTML in document order, and `null` where a caller may pause while the
 * text is being read, so that it can let the page breathe throughout. The whole text is read
 * before the first slice (references and footnotes are document-wide); a slice never ends inside
 * raw HTML left open, so each slice's HTML stands on its own. Throws what the parser throws.
 */
export function* parseInSlices(
  body: string,
  log: HeadingLog,
  sliceChars: number,
): Generator<string | PausePoint, void, undefined> {
  const marked = parser();
  let tokens: Token[];
  try {
    // What the parser's own lex does, with pause points between the inline runs.
    const lexer = new Lexer(marked.defaults);
    tokens = lexer.blockTokens(body.replace(LINE_BREAKS, "\n"), lexer.tokens);
    for (let i = 0; i < lexer.inlineQueue.length; i++) {
      if (i % INLINE_RUNS_PER_STEP === INLINE_RUNS_PER_STEP - 1) yield null;
      const run = lexer.inlineQueue[i] as Lexer["inlineQueue"][number];
      lexer.state.inRawBlock = false;
      lexer.inlineTokens(run.src, run.tokens);
    }
    lexer.inlineQueue = [];
    const walk = marked.defaults.walkTokens;
    if (walk) marked.walkTokens(tokens, walk);
  } catch (error) {
    recoverAfterFailure(marked);
    throw error;
  }
  for (const slice of blockSlices(marked, tokens, sliceChars)) {
    store.log = log;
    try {
      yield marked.parser(slice);
    } finally {
      store.log = null;
    }
  }
}

const LINE_BREAKS = /\r\n|\r/g;

// Top-level blocks grouped up to about `sliceChars` of source, cut only where no raw HTML is open.
function* blockSlices(marked: Marked, tokens: Token[], sliceChars: number): Generator<Token[], void, undefined> {
  let start = 0;
  let size = 0;
  let open = 0;
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i] as Token;
    size += token.raw.length;
    if (token.raw.includes("<")) open = rawHtmlDepth(marked, token, open);
    if (size >= sliceChars && open === 0) {
      yield tokens.slice(start, i + 1);
      start = i + 1;
      size = 0;
    }
  }
  if (start < tokens.length || tokens.length === 0) yield tokens.slice(start);
}

const TAG = /<(\/?)([a-zA-Z][a-zA-Z0-9-]*)\b[^>]*?(\/?)>/g;
const VOID = new Set(["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"]);

// The count of raw HTML elements left open after `token`, starting from `depth`. Errs towards
// "open" (a tag the browser would close on its own keeps the count up), which only makes a
// slice longer; a stray closing tag never makes the count negative.
function rawHtmlDepth(marked: Marked, token: Token, depth: number): number {
  let open = depth;
  marked.walkTokens([token], (t) => {
    if (t.type !== "html") return;
    for (const [, closing, name, selfClosing] of (t as Tokens.HTML).text.matchAll(TAG)) {
      if (VOID.has((name ?? "").toLowerCase()) || selfClosing) continue;
      open = closing ? Math.max(0, open - 1) : open + 1;
    }
  });
  return open;
}

// marked-footnote keeps "this parse has footnotes" between its tokenizer and its walkTokens pass;
// a parse that dies in between leaves it set, and the next parse would look up references in the
// wrong token. One small successful parse clears it.
function recoverAfterFailure(marked: Marked): void {
  try {
    store.log = { headings: [], slugCounts: new Map() };
    marked.parse("x", { async: false });
  } catch {
    // Nothing more to do: the next render reports its own failure, if any.
  } finally {
    store.log = null;
  }
}
