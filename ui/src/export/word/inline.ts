// Inline content to Word text runs, each element adding its formatting to what it inherits.
import { ShadingType, TextRun, UnderlineType, type ParagraphChild } from "docx";
import { inlineFormula } from "./formula";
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
  });
}

const SKIPPED_TAGS = new Set(["input", "button"]);

// KaTeX writes every formula twice: visible glyphs, and a MathML copy hidden from sight for
// screen readers. The copy becomes a Word equation; when it can't, only what the reader sees goes
// to Word, so "E=mc2" is not followed by its source.
function isHiddenFormulaCopy(el: Element): boolean {
  return el.classList.contains("katex-mathml");
}

function collectRuns(node: Node, format: RunFormat, out: ParagraphChild[]): void {
  for (const child of Array.from(node.childNodes)) {
    if (child.nodeType === Node.TEXT_NODE) {
      out.push(textRun((child.textContent ?? "").replace(/\s+/g, " "), format));
    } else if (child instanceof Element) {
      const tag = child.tagName.toLowerCase();
      const formula = child.classList.contains("katex") ? inlineFormula(child) : null;
      if (formula) out.push(formula);
      else if (tag === "br") out.push(new TextRun({ text: "", break: 1 }));
      else if (!SKIPPED_TAGS.has(tag) && !isHiddenFormulaCopy(child)) {
        out.push(...inlineRuns(child, formatFor(tag, format)));
      }
    }
  }
}

/**
 * The runs of a node's inline content: text with white space collapsed (not trimmed), a break
 * for `br`, a Word equation for a formula (its visible text when its MathML can't be converted),
 * nothing for inputs and buttons. A node with no runs gives one empty run.
 */
export function inlineRuns(node: Node, format: RunFormat = {}): ParagraphChild[] {
  const runs: ParagraphChild[] = [];
  collectRuns(node, format, runs);
  return runs.length > 0 ? runs : [textRun("", format)];
}
