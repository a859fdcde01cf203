// What the finished PDF needs from the document: its headings, links and link targets, each
// with its visible text and the text just before it, in document order.
import type { PdfMark } from "../../shell";

/** How much visible text before a mark is sent along to tell repeated texts apart. */
export const CONTEXT_CHARS = 32;
/** How much of a link target's own text is sent to find it. */
export const TARGET_CHARS = 48;

// Parts of the content that print nothing: the hidden MathML twin of every formula, controls.
const SILENT = ".katex-mathml, annotation, script, style, template, button, .code-copy, .tbl-copy, .no-print, [hidden]";

interface Open {
  start: number;
  mark: PdfMark;
}

function collapse(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

function headingLevel(el: Element): number {
  const m = /^H([1-6])$/.exec(el.tagName);
  return m ? Number(m[1]) : 0;
}

// White space as the host skips it (JavaScript's \s, tested by code for speed on long texts).
function isSpace(c: number): boolean {
  return (
    c <= 0x20 ||
    c === 0x85 ||
    c === 0xa0 ||
    c === 0x1680 ||
    (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 ||
    c === 0x2029 ||
    c === 0x202f ||
    c === 0x205f ||
    c === 0x3000 ||
    c === 0xfeff
  );
}

/** Counts the characters other than white space in `text` from `from` to `to` (UTF-16 offsets). */
function solidCount(text: string, from: number, to: number): number {
  let n = 0;
  for (let i = from; i < to; i++) {
    const c = text.charCodeAt(i);
    // A surrogate pair is one character; its second half is not counted.
    if (c >= 0xdc00 && c <= 0xdfff) continue;
    if (!isSpace(c)) n++;
  }
  return n;
}

/** The printed text's marks and the text itself. */
export interface PdfContent {
  marks: PdfMark[];
  text: string;
}

/**
 * The marks of `root`: every heading (with its level, for the outline), every link with an
 * `href`, and every element that a "#id" link of the document points at.
 */
export function collectPdfMarks(root: Element): PdfMark[] {
  return collectPdfContent(root).marks;
}

/** The marks of `root` (see `collectPdfMarks`) and its visible text. */
export function collectPdfContent(root: Element): PdfContent {
  const targets = new Set<string>();
  for (const a of Array.from(root.querySelectorAll("a[href^='#']"))) {
    const href = a.getAttribute("href") ?? "";
    try {
      targets.add(decodeURIComponent(href.slice(1)));
    } catch {
      targets.add(href.slice(1));
    }
  }

  // One pass in document order: the visible text as one string, and where each mark starts.
  let flat = "";
  const marks: { start: number; end: number; mark: PdfMark; own: boolean }[] = [];
  const visit = (node: Node): void => {
    if (node.nodeType === Node.TEXT_NODE) {
      flat += node.nodeValue ?? "";
      return;
    }
    if (!(node instanceof Element) || node.matches(SILENT)) return;
    const level = headingLevel(node);
    const href = node.tagName === "A" ? node.getAttribute("href") : null;
    const id = node.id && targets.has(node.id) ? node.id : "";
    let entry: Open | null = null;
    if (level || href || id) {
      const mark: PdfMark = { text: "" };
      if (level) mark.level = level;
      if (href) mark.href = href;
      if (id) mark.id = id;
      entry = { start: flat.length, mark };
    }
    for (const child of Array.from(node.childNodes)) visit(child);
    if (entry) {
      // Headings and links are found by their own text; a bare target by the text that follows it.
      marks.push({ start: entry.start, end: flat.length, mark: entry.mark, own: Boolean(level || href) });
    }
  };
  visit(root);

  // An element and its first child start together: the outer one comes first.
  marks.sort((a, b) => a.start - b.start || b.end - a.end);
  // Where each mark starts in the text without white space, which is how the host compares texts.
  let counted = 0;
  let solid = 0;
  const placed = marks.map((m) => {
    solid += solidCount(flat, counted, m.start);
    counted = m.start;
    return { ...m, at: solid };
  });
  const list = placed
    .map(({ start, end, mark, own, at }) => {
      // A target is found by the start of its own text, or by what follows an empty one: text of
      // later blocks may print with things between (list numbers) that the page text lacks.
      const reach = end > start ? end : start + 4 * TARGET_CHARS;
      const text = own
        ? collapse(flat.slice(start, end))
        : collapse(flat.slice(start, Math.min(reach, start + 4 * TARGET_CHARS))).slice(0, TARGET_CHARS);
      const before = collapse(flat.slice(Math.max(0, start - 4 * CONTEXT_CHARS), start)).slice(-CONTEXT_CHARS);
      const out: PdfMark = { ...mark, text, at };
      if (before) out.before = before;
      return out;
    })
    .filter((m) => m.text !== "");
  return { marks: list, text: flat };
}
