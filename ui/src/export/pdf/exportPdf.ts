// The paginated PDF: an off-screen copy at a fixed width, drawn in chunks and cut into A4 page images.
import { jsPDF } from "jspdf";
import type { SaveBytes } from "../channel";
import { hasInkAcross } from "../ink";
import { snapshotElement, type Snapshot } from "../snapshot";
import {
  BOTTOM_ALLOWANCE,
  CHUNK_HEIGHT,
  CHUNK_SCALE,
  PAGE_HEIGHT,
  PAGE_WIDTH,
  breakCandidates,
  chunkSpans,
  contentWidth,
  cutPages,
  expectsInk,
  pageContentHeight,
  type ChunkSpan,
  type PageSlice,
} from "./geometry";
import { setAsideOutside } from "./band";
import { measureLayout, mountOffscreenCopy, type ContentLayout, type OffscreenCopy } from "./layout";
import { addSlicePage, releaseCanvas } from "./pages";

/**
 * Content a chunk must show before a blank drawing of it counts as a failure: about two lines
 * of body text, so a chunk holding only the padding or a line's empty foot is not blamed.
 */
export const MIN_INKED_SPAN = 48;

/** Draws one chunk of the container at scale 2; a chunk that should show content but is blank fails. */
async function drawChunk(
  drawing: OffscreenCopy,
  width: number,
  span: ChunkSpan,
  inkBottom: number,
  snapshot: Snapshot,
): Promise<HTMLCanvasElement> {
  const putBack = setAsideOutside(drawing.copy, drawing.container, span.top, span.top + span.height);
  let canvas: HTMLCanvasElement;
  try {
    canvas = await snapshot(drawing.container, {
      scale: CHUNK_SCALE,
      x: 0,
      y: span.top,
      width,
      height: span.height,
      windowWidth: width + 40,
      windowHeight: 2000,
    });
  } finally {
    putBack();
  }
  if (expectsInk(span, inkBottom, MIN_INKED_SPAN) && !hasInkAcross(canvas)) {
    releaseCanvas(canvas);
    throw new Error(`blank chunk at ${span.top}`);
  }
  return canvas;
}

/**
 * Draws the chunks one after another and adds each page as soon as the chunks it needs are
 * drawn; a chunk is released once no later page needs it, so at most two live at a time.
 */
async function drawPages(
  pdf: jsPDF,
  drawing: OffscreenCopy,
  width: number,
  layout: ContentLayout,
  slices: readonly PageSlice[],
  snapshot: Snapshot,
): Promise<void> {
  const spans = chunkSpans(layout.total);
  const chunks: (HTMLCanvasElement | null)[] = spans.map(() => null);
  let page = 0;
  try {
    for (let k = 0; k < spans.length; k++) {
      chunks[k] = await drawChunk(drawing, width, spans[k], layout.inkBottom, snapshot);
      const drawnTo = spans[k].top + spans[k].height;
      const last = k === spans.length - 1;
      while (page < slices.length && (last || slices[page].bottom <= drawnTo)) {
        addSlicePage(pdf, page, slices[page], width, chunks);
        page++;
      }
      const firstNeeded = page < slices.length ? Math.floor(slices[page].top / CHUNK_HEIGHT) : spans.length;
      for (let j = 0; j < Math.min(firstNeeded, k + 1); j++) {
        const done = chunks[j];
        if (done) releaseCanvas(done);
        chunks[j] = null;
      }
    }
  } finally {
    for (const c of chunks) if (c) releaseCanvas(c);
  }
}

/**
 * Writes the content as an A4 PDF of page images and saves it under `baseName`.pdf. Resolves
 * false when the save dialog was cancelled; rejects on a drawing, blank-chunk or PDF error.
 */
export async function exportToPdf(
  content: HTMLElement,
  baseName: string,
  save: SaveBytes,
  snapshot: Snapshot = snapshotElement,
): Promise<boolean> {
  const width = contentWidth(content.getBoundingClientRect().width);
  const pageHeight = pageContentHeight(width);

  const measuring = mountOffscreenCopy(content, width);
  let layout: ContentLayout;
  try {
    layout = measureLayout(measuring, BOTTOM_ALLOWANCE);
  } finally {
    measuring.remove();
  }
  const slices = cutPages(breakCandidates(layout.blocks, pageHeight), layout.total, pageHeight);

  const pdf = new jsPDF({ unit: "px", format: [PAGE_WIDTH, PAGE_HEIGHT], hotfixes: ["px_scaling"] });
  const drawing = mountOffscreenCopy(content, width);
  try {
    await drawPages(pdf, drawing, width, layout, slices, snapshot);
  } finally {
    drawing.remove();
  }
  const bytes = new Uint8Array(pdf.output("arraybuffer"));
  return save(`${baseName}.pdf`, bytes);
}
