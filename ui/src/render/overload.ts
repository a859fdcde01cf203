// Overload check: one linear pass over the text that finds the shapes on which the parser's own
// work grows faster than the text (deep nesting, long unmatched delimiter runs), before parsing.
import type { RenderFallback } from "./types";

/**
 * The limits, each far above what real documents reach (a README nests lists a dozen deep at
 * most, a paragraph holds a few dozen emphasis marks) and far below where the parser slows down
 * or overflows its stack in the page: 1,000 nested list levels take seconds, 10,000 nested
 * quotes overflow, 50,000 nested brackets take a minute, 12,000 emphasis marks in one paragraph
 * take half a minute (4,000 take two seconds).
 */
export const LIMITS = {
  /** Nested block quotes and list items, counted together. */
  containerDepth: 64,
  /** Open "[" or "(" not yet closed within one paragraph. */
  bracketDepth: 500,
  /** Runs of "*", "_" or "~" in one paragraph, list item text or table row. */
  delimiterRuns: 1000,
  /** Changes between "*", "_" and "~" within one run ("*_*_…" nests emphasis). */
  delimiterSwitches: 64,
  /**
   * Characters that may start an inline token, times the length of their paragraph. In the page
   * each token re-reads the rest of its paragraph (a copy of it), so 200,000 "$a " in one line
   * never finish; a long paragraph of prose stays a thousand times below.
   */
  inlineWork: 1e9,
} as const;

const SPACE = 32;
const TAB = 9;

function isDigit(code: number): boolean {
  return code >= 48 && code <= 57;
}

// The end of a list marker at `at` ("-", "+", "*", or up to nine digits then "." or ")", then a
// space, a tab or the line's end), or -1.
function listMarkerEnd(line: string, at: number): number {
  const c = line.charCodeAt(at);
  let end = at;
  if (c === 45 || c === 43 || c === 42) end = at + 1;
  else {
    while (end < line.length && end - at < 9 && isDigit(line.charCodeAt(end))) end++;
    if (end === at) return -1;
    const d = line.charCodeAt(end);
    if (d !== 46 && d !== 41) return -1;
    end++;
  }
  const after = line.charCodeAt(end);
  return end === line.length || after === SPACE || after === TAB ? end : -1;
}

function skipSpaces(line: string, at: number): number {
  while (at < line.length && (line.charCodeAt(at) === SPACE || line.charCodeAt(at) === TAB)) at++;
  return at;
}

interface LineStart {
  /** Quote and list markers read from the line's start. */
  markers: number;
  /** Where the line's text begins after them. */
  textAt: number;
  /** The first marker read was a list marker. */
  listFirst: boolean;
}

function readLineStart(line: string): LineStart {
  let at = skipSpaces(line, 0);
  let markers = 0;
  let listFirst = false;
  for (;;) {
    if (line.charCodeAt(at) === 62) {
      at = skipSpaces(line, at + 1);
    } else {
      const end = listMarkerEnd(line, at);
      if (end < 0) break;
      if (markers === 0) listFirst = true;
      at = skipSpaces(line, end);
    }
    markers++;
  }
  return { markers, textAt: at, listFirst };
}

// A fence line ("```" or "~~~", three or more) after the quote and list markers: its character
// and length, or null.
function fenceOf(line: string, at: number): { char: number; length: number } | null {
  const c = line.charCodeAt(at);
  if (c !== 96 && c !== 126) return null;
  let end = at;
  while (line.charCodeAt(end) === c) end++;
  return end - at >= 3 ? { char: c, length: end - at } : null;
}

/** The counts of one paragraph (or list item text, or table row) so far. */
class InlineCounts {
  brackets = 0;
  runs = 0;
  length = 0;
  starts = 0;

  reset(): void {
    this.brackets = 0;
    this.runs = 0;
    this.length = 0;
    this.starts = 0;
  }
}

// "\\", "<", "!", "[", "`", "*", "~", "_" and "$": where the parser's plain-text rule stops.
function startsToken(code: number): boolean {
  return (
    code === 92 || code === 60 || code === 33 || code === 91 || code === 96 ||
    code === 42 || code === 126 || code === 95 || code === 36
  );
}

function isDelimiter(code: number): boolean {
  return code === 42 || code === 95 || code === 126;
}

/**
 * The first limit of `LIMITS` the Markdown `text` goes past, as the reason to show it as plain
 * text, or null when the parser can take it. Fenced code is skipped: its brackets and stars are
 * text to the parser.
 */
export function findOverload(text: string): RenderFallback | null {
  const counts = new InlineCounts();
  const listIndents: number[] = [];
  let fence: { char: number; length: number } | null = null;
  let from = 0;
  while (from <= text.length) {
    const nl = text.indexOf("\n", from);
    const end = nl < 0 ? text.length : nl;
    const line = text.slice(from, end);
    from = end + 1;

    const start = readLineStart(line);
    if (fence) {
      const closing = fenceOf(line, start.textAt);
      if (closing && closing.char === fence.char && closing.length >= fence.length) fence = null;
      continue;
    }
    if (start.textAt === line.length && start.markers === 0) {
      counts.reset();
      continue;
    }
    const indent = skipSpaces(line, 0);
    if (start.listFirst) {
      while (listIndents.length > 0 && (listIndents.at(-1) as number) >= indent) listIndents.pop();
      listIndents.push(indent);
    } else if (indent === 0 && start.markers === 0) {
      listIndents.length = 0;
    }
    const depth = listIndents.length + start.markers - (start.listFirst ? 1 : 0);
    if (depth > LIMITS.containerDepth) return { kind: "nesting", found: depth, limit: LIMITS.containerDepth };

    fence = fenceOf(line, start.textAt);
    if (fence) continue;
    // A list item, a heading or a table row starts text the parser reads on its own.
    const own = start.markers > 0 || line.charCodeAt(start.textAt) === 35 || line.includes("|");
    if (own) counts.reset();
    const found = scanInline(line, start.textAt, counts);
    if (found) return found;
    if (line.includes("|")) counts.reset();
  }
  return null;
}

function scanInline(line: string, from: number, counts: InlineCounts): RenderFallback | null {
  counts.length += line.length - from + 1;
  for (let at = from; at < line.length; at++) {
    const c = line.charCodeAt(at);
    if (startsToken(c)) counts.starts++;
    if (c === 92) {
      at++;
    } else if (c === 91 || c === 40) {
      if (++counts.brackets > LIMITS.bracketDepth) {
        return { kind: "nesting", found: counts.brackets, limit: LIMITS.bracketDepth };
      }
    } else if (c === 93 || c === 41) {
      if (counts.brackets > 0) counts.brackets--;
    } else if (isDelimiter(c)) {
      let switches = 0;
      while (at + 1 < line.length && isDelimiter(line.charCodeAt(at + 1))) {
        if (line.charCodeAt(at + 1) !== line.charCodeAt(at)) switches++;
        at++;
      }
      if (switches > LIMITS.delimiterSwitches) {
        return { kind: "nesting", found: switches, limit: LIMITS.delimiterSwitches };
      }
      if (++counts.runs > LIMITS.delimiterRuns) {
        return { kind: "marks", found: counts.runs, limit: LIMITS.delimiterRuns };
      }
    }
  }
  const work = counts.starts * counts.length;
  return work > LIMITS.inlineWork ? { kind: "inline", found: counts.starts, limit: Math.floor(LIMITS.inlineWork / counts.length) } : null;
}
