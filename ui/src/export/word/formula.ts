// Formulas as Word equations: the MathML KaTeX keeps beside its glyphs, converted to Office Math.
import { AlignmentType, ImportedXmlComponent, Paragraph, type IParagraphOptions, type ParagraphChild } from "docx";
import { mathmlToOmml } from "./omml";

/** The MathML copy KaTeX writes into a formula (`el` or inside it), or null (a KaTeX error has none). */
export function formulaMathml(el: Element): Element | null {
  return el.querySelector(".katex-mathml math");
}

function oMath(line: ImportedXmlComponent[]): ImportedXmlComponent {
  const node = new ImportedXmlComponent("m:oMath");
  for (const part of line) node.push(part);
  return node;
}

// docx types paragraph children by class; an OMML element is written like any of them.
const asChild = (node: ImportedXmlComponent) => node as unknown as ParagraphChild;

/** An inline formula as one m:oMath, or null when its MathML is missing or not understood. */
export function inlineFormula(katex: Element): ParagraphChild | null {
  const math = formulaMathml(katex);
  const lines = math && mathmlToOmml(math);
  return lines ? asChild(oMath(lines.flat())) : null;
}

/**
 * A display formula as a centred paragraph holding an m:oMathPara, one m:oMath a line; null when
 * its MathML is missing or not understood.
 */
export function displayFormula(el: Element, options: IParagraphOptions = {}): Paragraph | null {
  const math = formulaMathml(el);
  const lines = math && mathmlToOmml(math);
  if (!lines) return null;
  const para = new ImportedXmlComponent("m:oMathPara");
  for (const line of lines) para.push(oMath(line));
  return new Paragraph({
    alignment: AlignmentType.CENTER,
    spacing: { before: 120, after: 120 },
    ...options,
    children: [asChild(para)],
  });
}

/** True when a display formula goes to Word as an equation, so it needs no picture. */
export function isConvertibleFormula(el: Element): boolean {
  const math = formulaMathml(el);
  return math !== null && mathmlToOmml(math) !== null;
}
