// renderInPage: parsing and sanitizing on the page's thread, and the first screen rendered ahead.
import { withOwnDiagrams } from "./diagrams";
import { restoreDiagramSources } from "./code";
import { splitFrontMatter } from "./frontMatter";
import type { HeadingLog } from "./headings";
import { parseDocument, type ParsedDocument } from "./parseDocument";
import { parseInSlices, type Slice } from "./parser";
import { linesBefore } from "./rules/sourceLines";
import { pauser } from "./pause";
import { sanitizeHtml } from "./sanitize";
import type { RenderResult } from "./types";

// The time the page's thread works between two pauses.
const WORK_MS = 40;

/** The parts of a document sanitized, with the rest of its parse, as one result. */
export function assembleResult(parts: string[], parsed: ParsedDocument): RenderResult {
  const result: RenderResult = { html: parts.join(""), ...parsed };
  if (parts.length > 1) result.parts = parts;
  return result;
}

/**
 * A slice's HTML as it goes into the result. The runs of blocks holding raw HTML the document
 * wrote are sanitized (with the diagram sources the sanitizer stripped written back); what the
 * viewer's rules alone wrote is safe as it is, and sanitizing it was most of a render's time
 * (its formulas above all, and a README's code around a few tags).
 */
export function finishSlice({ html, raw }: Slice): string {
  if (raw.length === 0) return html;
  const out: string[] = [];
  let done = 0;
  for (const [start, end] of raw) {
    out.push(html.slice(done, start), restoreDiagramSources(sanitizeHtml(html.slice(start, end))));
    done = end;
  }
  out.push(html.slice(done));
  return out.join("");
}

/**
 * Renders a Markdown document to sanitized HTML with its outline, front matter, diagram count and
 * diagnostics, all on the page's thread. A document past the parser's limits, or one the parser
 * fails on, comes back as its escaped plain text with `fallback` saying why; it never rejects. A
 * long document is parsed and sanitized in slices with pauses between them, so the window keeps
 * answering; renders run one after another (the diagram store and the heading log belong to one
 * render at a time).
 */
export function renderInPage(text: string): Promise<RenderResult> {
  const run = queue.then(() => renderSliced(text));
  queue = run;
  return run;
}

let queue: Promise<unknown> = Promise.resolve();
let inPageRenders = 0;

async function renderSliced(text: string): Promise<RenderResult> {
  inPageRenders++;
  try {
    const parts: string[] = [];
    const outcome = await parseDocument(text, (slice) => parts.push(finishSlice(slice)), pauser(WORK_MS));
    return outcome.kind === "plain" ? outcome.result : assembleResult(parts, outcome.parsed);
  } finally {
    inPageRenders--;
  }
}

/**
 * The first screen is the text up to the first safe cut past this many characters: a screenful
 * of prose in a large window. Its layout, not its parse, is most of the wait for the first frame
 * (measured on a 28 KB README: 6 K characters laid out in 70 ms, the whole in 130 ms).
 */
export const FIRST_SCREEN_CHARS = 6 * 1024;
/** Documents shorter than this render whole about as soon; no first screen is rendered ahead. */
export const FIRST_SCREEN_MIN_CHARS = 2 * FIRST_SCREEN_CHARS;
// No cut further than this is looked for.
const FIRST_SCREEN_MAX_CHARS = 64 * 1024;

/**
 * The sanitized HTML of the beginning of a long document, rendered alone so that it can be shown
 * while the whole document renders; it is replaced by the whole render's own HTML. Null for a
 * short document, where no safe cut is found, or while a render on the page's thread is under way
 * (the parser's state belongs to it then). The diagram store is left as it was.
 */
export function renderFirstScreen(text: string): string | null {
  if (text.length < FIRST_SCREEN_MIN_CHARS || inPageRenders > 0) return null;
  const cut = firstScreenCut(text);
  if (cut === null) return null;
  const head = text.slice(0, cut);
  try {
    return withOwnDiagrams(() => {
      const log: HeadingLog = { headings: [], slugCounts: new Map() };
      let html = "";
      const { body } = splitFrontMatter(head);
      for (const slice of parseInSlices(body, log, Infinity, linesBefore(head, body))) {
        if (slice !== null) html += finishSlice(slice);
      }
      return html;
    });
  } catch {
    // The whole render reports what went wrong; the reader just waits for it.
    return null;
  }
}

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
// A table row starting at the margin, and the delimiter row under a table's head.
const TABLE_ROW = /^\|/;
const TABLE_DELIMITER = /^\|\s*:?-+:?\s*(?:\|\s*:?-+:?\s*)*\|?\s*$/;

// The cells of a table row that starts and may end with a pipe.
const cellCount = (row: string): number =>
  row
    .replace(/\\\|/g, "")
    .replace(/^\||\|\s*$/g, "")
    .split("|").length;

// Whether `line` is the delimiter row of a table whose head is `head`, which follows a blank line.
const opensTable = (head: string, line: string, blankBefore: boolean): boolean =>
  blankBefore && TABLE_ROW.test(head) && TABLE_DELIMITER.test(line) && cellCount(head) === cellCount(line);

/**
 * Where the first screen may end: past FIRST_SCREEN_CHARS, at a blank line outside front matter,
 * fenced code and display formulas, followed by a line that starts at its margin and no list item
 * (so no block goes on past the cut); or between two rows of a table that starts at the margin
 * after a blank line (its beginning is a table of its own). Null when there is none before
 * FIRST_SCREEN_MAX_CHARS.
 */
export function firstScreenCut(text: string): number | null {
  let at = 0;
  let fence: string | null = null;
  let formula = false;
  let frontMatter = /^---\r?\n/.test(text);
  let first = true;
  // The line before this one, whether the one before that was blank (or there was none), and
  // whether this one is a row of a table.
  let previous = "";
  let blankBefore = true;
  let table = false;
  while (at < text.length && at < FIRST_SCREEN_MAX_CHARS) {
    const end = text.indexOf("\n", at);
    const next = end < 0 ? text.length : end + 1;
    const line = text.slice(at, end < 0 ? text.length : end).replace(/\r$/, "");
    const opened = !frontMatter && fence === null && !formula && opensTable(previous, line, blankBefore);
    table = opened || (table && TABLE_ROW.test(line));
    if (table) {
      if (at >= FIRST_SCREEN_CHARS && text.startsWith("|", next)) return next;
    } else if (frontMatter) {
      if (!first && line === "---") frontMatter = false;
    } else if (fence !== null) {
      if (line.trimStart().startsWith(fence) && line.trim().replace(/[`~]/g, "") === "") fence = null;
    } else if (FENCE.test(line)) {
      fence = (FENCE.exec(line) as RegExpExecArray)[1] as string;
    } else if (line.trim() === "$$") {
      formula = !formula;
    } else if (!formula && line.trim() === "" && at >= FIRST_SCREEN_CHARS) {
      const following = text.slice(next, next + 1);
      if (following !== "" && !/[\s\-*+0-9]/.test(following)) return next;
    }
    first = false;
    blankBefore = previous.trim() === "";
    previous = line;
    at = next;
  }
  return null;
}
