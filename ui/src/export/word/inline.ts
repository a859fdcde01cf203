// Inline content to Word text runs, each element adding its formatting to what it inherits;
// links as Word hyperlinks, their targets as bookmarks, footnote references as Word footnotes.
import {
  Bookmark,
  ExternalHyperlink,
  FootnoteReferenceRun,
  InternalHyperlink,
  ShadingType,
  TextRun,
  UnderlineType,
  type ParagraphChild,
} from "docx";
import { inlineFormula } from "./formula";
import { NO_REFS, fragmentTarget, isFootnoteBackRef, isFootnoteRef, type WordRefs } from "./references";
import { xmlText } from "./xmlText";

/** Formatting a run inherits from the elements around it; elements only ever add to it. */
export interface RunFormat {
  bold?: boolean;
  italics?: boolean;
  strike?: boolean;
  font?: string;
  /** Fill colour of clear shading (six hex digits). */
  shadingFill?: string;
  color?: string;
  underline?: boolean;
  superScript?: boolean;
  subScript?: boolean;
  /** Right-to-left text (a run of a right-to-left paragraph). */
  rtl?: boolean;
}

/** Colour and look of links and of quote text, and the shading of code spans. */
export const LINK_COLOR = "0969DA";
export const CODE_SPAN_FILL = "EFF1F3";
export const CODE_FONT = "Consolas";

/** The format inside an element with tag `tag` (lower case), given the format around it. */
export function formatFor(tag: string, inherited: RunFormat): RunFormat {
  switch (tag) {
    case "b":
    case "strong":
      return { ...inherited, bold: true };
    case "i":
    case "em":
      return { ...inherited, italics: true };
    case "del":
    case "s":
      return { ...inherited, strike: true };
    case "code":
      return { ...inherited, font: CODE_FONT, shadingFill: CODE_SPAN_FILL };
    case "a":
      return { ...inherited, color: LINK_COLOR, underline: true };
    case "sup":
      return { ...inherited, superScript: true };
    case "sub":
      return { ...inherited, subScript: true };
    default:
      return { ...inherited };
  }
}

/** A run of `text` in `format`. */
export function textRun(text: string, format: RunFormat): TextRun {
  return new TextRun({
    text: xmlText(text),
    bold: format.bold,
    italics: format.italics,
    strike: format.strike,
    font: format.font,
    color: format.color,
    shading: format.shadingFill ? { type: ShadingType.CLEAR, fill: format.shadingFill } : undefined,
    underline: format.underline ? { type: UnderlineType.SINGLE } : undefined,
    superScript: format.superScript,
    subScript: format.subScript,
    rightToLeft: format.rtl,
  });
}

const SKIPPED_TAGS = new Set(["input", "button"]);

// KaTeX writes every formula twice: visible glyphs, and a MathML copy hidden from sight for
// screen readers. The copy becomes a Word equation; when it can't, only what the reader sees goes
// to Word, so "E=mc2" is not followed by its source.
function isHiddenFormulaCopy(el: Element): boolean {
  return el.classList.contains("katex-mathml");
}

// Web and relative addresses become hyperlinks to outside the file; "#…" ones go to the target's
// bookmark (plain text when nothing has that id); a footnote reference becomes a Word footnote
// holding the note, and the note's way back to the text is Word's own.
function linkRuns(a: Element, format: RunFormat, refs: WordRefs): ParagraphChild[] {
  if (isFootnoteBackRef(a)) return [];
  const note = isFootnoteRef(a) ? refs.note(a) : null;
  if (note) return [new FootnoteReferenceRun({ children: note })];
  const runs = inlineRuns(a, formatFor("a", format), refs);
  const href = (a.getAttribute("href") ?? "").trim();
  const id = fragmentTarget(href);
  if (id !== null) {
    const anchor = refs.bookmark(id);
    return anchor ? [new InternalHyperlink({ anchor, children: runs })] : runs;
  }
  return href === "" || href.startsWith("#") ? runs : [new ExternalHyperlink({ link: xmlText(href), children: runs })];
}

function collectRuns(node: Node, format: RunFormat, out: ParagraphChild[], refs: WordRefs): void {
  for (const child of Array.from(node.childNodes)) {
    if (child.nodeType === Node.TEXT_NODE) {
      out.push(textRun((child.textContent ?? "").replace(/\s+/g, " "), format));
    } else if (child instanceof Element) {
      const tag = child.tagName.toLowerCase();
      const formula = child.classList.contains("katex") ? inlineFormula(child) : null;
      if (formula) out.push(formula);
      else if (tag === "br") out.push(new TextRun({ text: "", break: 1 }));
      else if (tag === "a") out.push(...linkRuns(child, format, refs));
      else if (!SKIPPED_TAGS.has(tag) && !isHiddenFormulaCopy(child)) {
        out.push(...inlineRuns(child, formatFor(tag, format), refs));
      }
    }
  }
}

// The runs of an element a link points at, inside a bookmark of its id.
function withBookmark(node: Node, runs: ParagraphChild[], refs: WordRefs): ParagraphChild[] {
  const name = node instanceof Element && node.id !== "" ? refs.bookmark(node.id) : null;
  return name === null ? runs : [new Bookmark({ id: name, children: runs })];
}

/**
 * The runs of a node's inline content: text with white space collapsed (not trimmed), a break
 * for `br`, a Word equation for a formula (its visible text when its MathML can't be converted),
 * hyperlinks, bookmarks and footnotes as `refs` has them, nothing for inputs and buttons. A node
 * with no runs gives one empty run.
 */
export function inlineRuns(node: Node, format: RunFormat = {}, refs: WordRefs = NO_REFS): ParagraphChild[] {
  const runs: ParagraphChild[] = [];
  collectRuns(node, format, runs, refs);
  return withBookmark(node, runs.length > 0 ? runs : [textRun("", format)], refs);
}
