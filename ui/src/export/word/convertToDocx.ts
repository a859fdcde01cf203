// The Word export: the live content, block by block, into a .docx saved through the output channel.
import { Paragraph } from "docx";
import type { SaveBytes } from "../channel";
import { snapshotElement, type Snapshot } from "../snapshot";
import type { WordBlock } from "./blocks";
import { batchedCapture, isDisplayFormula } from "./capture";
import { convertBlock, isDiagram, type WordConversionDeps } from "./convert";
import { packWordDocument, wordDocument } from "./document";
import { isConvertibleFormula } from "./formula";
import { textRun } from "./inline";
import { loadPicture } from "./picture";

/**
 * The elements of `content` the conversion will picture first: formulas and diagrams, outermost
 * only (an inner one is pictured only when its outer one could not be).
 */
export function captureCandidates(content: Element): Element[] {
  const found: Element[] = [];
  for (const el of Array.from(content.querySelectorAll("*"))) {
    if (!isDisplayFormula(el) && !isDiagram(el)) continue;
    const outer = found.at(-1);
    if (outer?.contains(el)) continue;
    found.push(el);
  }
  return found;
}

/**
 * The candidates that will be pictured: diagrams, and the display formulas that can't go to Word
 * as equations (a batch drawing formulas nobody asks for would cost its whole run).
 */
export function pictureCandidates(content: Element): Element[] {
  return captureCandidates(content).filter((el) => !(isDisplayFormula(el) && isConvertibleFormula(el)));
}

/** The conversion's page services: html2canvas captures, drawn in batches, and image loading. */
export function pageConversionDeps(content: Element, snapshot: Snapshot = snapshotElement): WordConversionDeps {
  return { capture: batchedCapture(pictureCandidates(content), snapshot), loadPicture };
}

/**
 * The Word blocks of the content: each direct child converted in turn, one after the other so
 * the order is the document's; one paragraph of the whole text when nothing came out.
 */
export async function convertContent(content: Element, deps: WordConversionDeps): Promise<WordBlock[]> {
  const out: WordBlock[] = [];
  for (const child of Array.from(content.children)) await convertBlock(child, out, deps);
  if (out.length === 0) out.push(new Paragraph({ children: [textRun(content.textContent ?? "", {})] }));
  return out;
}

/**
 * Converts the content, packs the document and saves it as `baseName`.docx. Resolves false when
 * the save dialog was cancelled; rejects when building or packing fails.
 */
export async function convertToDocx(
  content: HTMLElement,
  baseName: string,
  save: SaveBytes,
  deps: WordConversionDeps = pageConversionDeps(content),
): Promise<boolean> {
  const blocks = await convertContent(content, deps);
  const bytes = await packWordDocument(wordDocument(blocks));
  return save(`${baseName}.docx`, bytes);
}
