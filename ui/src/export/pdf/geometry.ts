// The PDF's numbers: content width, page height, break candidates, page slices and chunk bands.

/** A4 at 96 px per inch, in CSS pixels. */
export const PAGE_WIDTH = 794;
export const PAGE_HEIGHT = 1123;
/** Left and top margin of the page image. */
export const PAGE_MARGIN = 24;
/** Width of every page image (the page less two margins). */
export const IMAGE_WIDTH = PAGE_WIDTH - 2 * PAGE_MARGIN;
/** Height a page offers the image (the page less two margins). */
export const IMAGE_HEIGHT = PAGE_HEIGHT - 2 * PAGE_MARGIN;
/** Bounds of the off-screen layout width. */
export const MIN_CONTENT_WIDTH = 620;
export const MAX_CONTENT_WIDTH = 1100;
/** Content height of one drawing, and the scale it is drawn at. */
export const CHUNK_HEIGHT = 9000;
export const CHUNK_SCALE = 2;
/** Space added below the laid-out content. */
export const BOTTOM_ALLOWANCE = 8;
/** A remainder this high or lower at the bottom gets no page of its own. */
export const DROPPED_REMAINDER = 2;

/** W: the on-screen width rounded (746 when it is 0), clamped to 620 … 1100. */
export function contentWidth(onScreenWidth: number): number {
  const rounded = Math.round(onScreenWidth);
  const w = rounded === 0 || !Number.isFinite(rounded) ? IMAGE_WIDTH : rounded;
  return Math.min(MAX_CONTENT_WIDTH, Math.max(MIN_CONTENT_WIDTH, w));
}

/** P: the content height that fills a page once scaled from W to the image width. */
export function pageContentHeight(width: number): number {
  return Math.floor((IMAGE_HEIGHT * width) / IMAGE_WIDTH);
}

/** One direct child of the laid-out content, from the top of its container. */
export interface BlockBox {
  top: number;
  bottom: number;
  /** A figure, table, diagram or display formula that a page break should not cut. */
  atomic: boolean;
}

/**
 * The tops of atomic blocks a page should start with, in document order: a block qualifies when
 * it would run past one page from the previous candidate and starts more than a tenth of a page
 * below it.
 */
export function breakCandidates(blocks: readonly BlockBox[], pageHeight: number): number[] {
  const candidates: number[] = [];
  let last = 0;
  for (const b of blocks) {
    if (b.atomic && b.bottom - last > pageHeight && b.top - last > 0.1 * pageHeight) {
      candidates.push(b.top);
      last = b.top;
    }
  }
  return candidates;
}

/** The content range [top, bottom) shown on one page. */
export interface PageSlice {
  top: number;
  bottom: number;
}

/**
 * Cuts [0, total) into pages of at most `pageHeight`. A page ends at the first candidate in its
 * second half, else at full height; candidates in the first half are passed for good. A bottom
 * remainder of 2 px or less is dropped.
 */
export function cutPages(candidates: readonly number[], total: number, pageHeight: number): PageSlice[] {
  const sorted = [...candidates].sort((a, b) => a - b);
  const slices: PageSlice[] = [];
  let top = 0;
  let next = 0;
  while (top < total - DROPPED_REMAINDER) {
    let end = top + pageHeight;
    while (next < sorted.length && sorted[next] <= top + 0.5 * pageHeight) next++;
    if (next < sorted.length && sorted[next] < end) end = sorted[next];
    if (end > total) end = total;
    slices.push({ top, bottom: end });
    top = end;
  }
  return slices;
}

/** One drawing of the content: rows [top, top + height). */
export interface ChunkSpan {
  top: number;
  height: number;
}

/** The drawings that cover [0, total): 9000 px each, the last one shorter. */
export function chunkSpans(total: number): ChunkSpan[] {
  const spans: ChunkSpan[] = [];
  for (let y = 0; y < total; y += CHUNK_HEIGHT) spans.push({ top: y, height: Math.min(CHUNK_HEIGHT, total - y) });
  return spans;
}

/**
 * Whether a blank drawing of `chunk` means the drawing failed. It does not when the chunk shows
 * less than `minSpan` px of the content's blocks (the content ends at `inkBottom`): the padding
 * and allowance below the last block, or the empty foot of its last line, are blank by nature.
 */
export function expectsInk(chunk: ChunkSpan, inkBottom: number, minSpan: number): boolean {
  return Math.min(chunk.top + chunk.height, inkBottom) - chunk.top >= minSpan;
}

/** A band of one chunk canvas copied onto a page canvas, in canvas rows. */
export interface BandCopy {
  chunk: number;
  sourceRow: number;
  rows: number;
  targetRow: number;
}

/**
 * How one page slice is put together from the chunk canvases: the end of one chunk and the start
 * of the next when it straddles a boundary. Rows are content pixels × 2, rounded.
 */
export function sliceBands(slice: PageSlice, chunkCount: number): BandCopy[] {
  const bands: BandCopy[] = [];
  let c = slice.top;
  while (c < slice.bottom - 0.5 && chunkCount > 0) {
    const k = Math.min(chunkCount - 1, Math.floor(c / CHUNK_HEIGHT));
    const chunkTop = k * CHUNK_HEIGHT;
    // Past the last chunk's end there is nothing left to copy.
    if (chunkTop + CHUNK_HEIGHT <= c) break;
    bands.push({
      chunk: k,
      sourceRow: Math.round((c - chunkTop) * CHUNK_SCALE),
      rows: Math.round(Math.min(slice.bottom - c, chunkTop + CHUNK_HEIGHT - c) * CHUNK_SCALE),
      targetRow: Math.round((c - slice.top) * CHUNK_SCALE),
    });
    c = chunkTop + CHUNK_HEIGHT;
  }
  return bands;
}

/** Height of a slice's image on the page: the slice scaled from W to the image width. */
export function imageHeight(slice: PageSlice, width: number): number {
  return ((slice.bottom - slice.top) * IMAGE_WIDTH) / width;
}
