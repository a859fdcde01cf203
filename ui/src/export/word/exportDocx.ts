// The Word export: the live content, block by block, into a .docx saved through the output channel.
import { Paragraph, TextRun } from "docx";
import type { SaveBytes } from "../channel";
import { snapshotElement, type Snapshot } from "../snapshot";
import type { WordBlock } from "./blocks";
import { captureElementImage } from "./capture";
import { convertBlock, type WordConversionDeps } from "./convert";
import { packWordDocument, wordDocument } from "./document";
import { loadPicture } from "./picture";

/** The conversion's page services: html2canvas captures and image loading. */
export function pageConversionDeps(snapshot: Snapshot = snapshotElement): WordConversionDeps {
  return { capture: (el) => captureElementImage(el, snapshot), loadPicture };
}

/**
 * The Word blocks of the content: each direct child converted in turn, one after the other so
 * the order is the document's; one paragraph of the whole text when nothing came out.
 */
export async function convertContent(content: Element, deps: WordConversionDeps): Promise<WordBlock[]> {
  const out: WordBlock[] = [];
  for (const child of Array.from(content.children)) await convertBlock(child, out, deps);
  if (out.length === 0) out.push(new Paragraph({ children: [new TextRun({ text: content.textContent ?? "" })] }));
  return out;
}

/**
 * Converts the content, packs the document and saves it as `baseName`.docx. Resolves false when
 * the save dialog was cancelled; rejects when building or packing fails.
 */
export async function exportToDocx(
  content: HTMLElement,
  baseName: string,
  save: SaveBytes,
  deps: WordConversionDeps = pageConversionDeps(),
): Promise<boolean> {
  const blocks = await convertContent(content, deps);
  const bytes = await packWordDocument(wordDocument(blocks));
  return save(`${baseName}.docx`, bytes);
}
