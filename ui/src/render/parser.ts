// The parser set-up: one marked instance per page, its pieces in a fixed order.
import { Marked, type Tokens } from "marked";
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
  const marked = parser();
  store.log = log;
  try {
    return marked.parse(body, { async: false });
  } catch (error) {
    recoverAfterFailure(marked);
    throw error;
  } finally {
    store.log = null;
  }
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
  }
}
