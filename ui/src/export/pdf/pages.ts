// Page images: each page slice put together from the chunk drawings, as a JPEG on its own PDF page.
import type { jsPDF } from "jspdf";
import {
  CHUNK_SCALE,
  IMAGE_WIDTH,
  PAGE_HEIGHT,
  PAGE_MARGIN,
  PAGE_WIDTH,
  imageHeight,
  sliceBands,
  type PageSlice,
} from "./geometry";

/** JPEG quality of the page images. */
export const PAGE_JPEG_QUALITY = 0.92;

/** Draws one slice onto a white canvas 2W wide, copying its bands from the chunk canvases. */
export function pageCanvas(
  slice: PageSlice,
  width: number,
  chunks: readonly (HTMLCanvasElement | null)[],
): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width * CHUNK_SCALE;
  canvas.height = Math.ceil((slice.bottom - slice.top) * CHUNK_SCALE);
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no 2d context for a page canvas");
  ctx.fillStyle = "#fff";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  for (const band of sliceBands(slice, chunks.length)) {
    const source = chunks[band.chunk];
    if (!source) throw new Error(`chunk ${band.chunk} is not available for the page at ${slice.top}`);
    if (band.rows <= 0) continue;
    ctx.drawImage(source, 0, band.sourceRow, source.width, band.rows, 0, band.targetRow, source.width, band.rows);
  }
  return canvas;
}

/** Frees a canvas's pixels now rather than whenever it is collected. */
export function releaseCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

/** Adds the slice as the PDF's page number `index` (the first page exists already). */
export function addSlicePage(
  pdf: jsPDF,
  index: number,
  slice: PageSlice,
  width: number,
  chunks: readonly (HTMLCanvasElement | null)[],
): void {
  const canvas = pageCanvas(slice, width, chunks);
  try {
    if (index > 0) pdf.addPage([PAGE_WIDTH, PAGE_HEIGHT]);
    const jpeg = canvas.toDataURL("image/jpeg", PAGE_JPEG_QUALITY);
    pdf.addImage(jpeg, "JPEG", PAGE_MARGIN, PAGE_MARGIN, IMAGE_WIDTH, imageHeight(slice, width));
  } finally {
    releaseCanvas(canvas);
  }
}
