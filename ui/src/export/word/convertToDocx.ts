// The Word export: the live content, block by block, into a .docx saved through the output channel.
import { Paragraph } from "docx";
import type { SaveBytes } from "../channel";
import { snapshotElement, type Snapshot } from "../snapshot";
import type { WordBlock } from "./blocks";
import { batchedCapture, captureElementImage, isDisplayFormula } from "./capture";
import { DIAGRAM_SCALE, diagramPictures, drawDiagramPicture } from "./diagramPictures";
import { workerEncoder } from "./pictureEncoder";
import { convertBlock, isDiagram, pageTarget, wordContext, type WordConversionDeps } from "./convert";
import { packWordDocument, wordDocument, type WordInfo } from "./document";
import { isConvertibleFormula } from "./formula";
import { textRun } from "./inline";
import { loadPicture } from "./picture";
import { convertNotes, documentRefs, linkTargets } from "./references";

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

/**
 * The conversion's page services: diagrams drawn from their SVG, all started at once and encoded
 * in workers that end with the last of them (one that cannot be drawn so is captured by
 * html2canvas), formulas captured by html2canvas in batches, and image loading.
 */
export function pageConversionDeps(content: Element, snapshot: Snapshot = snapshotElement): WordConversionDeps {
  const candidates = pictureCandidates(content);
  const encoder = workerEncoder();
  const diagrams = diagramPictures(candidates.filter(isDiagram), (block) =>
    drawDiagramPicture(block, DIAGRAM_SCALE, encoder),
  );
  void Promise.allSettled(diagrams.values()).then(() => encoder.close());
  const batched = batchedCapture(
    candidates.filter((el) => !isDiagram(el)),
    snapshot,
  );
  const capture = (el: Element) => {
    const drawn = diagrams.get(el);
    if (!drawn) return batched(el);
    return drawn.catch((e: unknown) => {
      console.warn("[QUEX] Word export: diagram not drawn from its SVG, capturing it", e);
      return captureElementImage(el, snapshot);
    });
  };
  return { capture, loadPicture };
}

/**
 * The Word blocks of the content: each direct child converted in turn, one after the other so
 * the order is the document's; one paragraph of the whole text when nothing came out. Links
 * into the document go to bookmarks at their targets, and the notes become Word footnotes
 * (their paragraphs; anything else in a note is left out, as Word's notes hold no tables).
 */
export async function convertContent(content: Element, deps: WordConversionDeps): Promise<WordBlock[]> {
  const targets = linkTargets(content);
  const noteContext = wordContext(deps, documentRefs(targets, new Map()));
  const notes = await convertNotes(content, async (note) => {
    const blocks: WordBlock[] = [];
    for (const child of Array.from(note.children)) await convertBlock(child, pageTarget(blocks, noteContext));
    return blocks.filter((b): b is Paragraph => b instanceof Paragraph);
  });
  const ctx = wordContext(deps, documentRefs(targets, notes));
  const out: WordBlock[] = [];
  for (const child of Array.from(content.children)) await convertBlock(child, pageTarget(out, ctx));
  if (out.length === 0) out.push(new Paragraph({ children: [textRun(content.textContent ?? "", {})] }));
  return out;
}

/**
 * Converts the content, packs the document with its properties and saves it as `baseName`.docx.
 * Resolves false when the save dialog was cancelled; rejects when building or packing fails.
 */
export async function convertToDocx(
  content: HTMLElement,
  baseName: string,
  save: SaveBytes,
  info: WordInfo = { title: baseName, author: "", lang: "" },
  deps: WordConversionDeps = pageConversionDeps(content),
): Promise<boolean> {
  const blocks = await convertContent(content, deps);
  const bytes = await packWordDocument(wordDocument(blocks, info), info);
  return save(`${baseName}.docx`, bytes);
}
