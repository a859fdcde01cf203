// Images laid out at their real size before they load: the boxes their headers declare, read
// through the host ahead of the insertion (data: images from their own first bytes), are put on
// the images, so nothing below moves when they arrive.
import type { ImageBox } from "../shell";
import { rasterSize } from "./imageLimits";
import { inlineImageHead } from "./inlineImages";
import { HELD_SRC_ATTR } from "./remoteContent";
import { imageKind, imageReference } from "./resolveImages";

/** Reads the box of one image reference of the document; null when its bytes do not tell. */
export type BoxReader = (ref: string) => Promise<ImageBox | null>;

/** The boxes of a document's local images by reference, as far as they are known. */
export type ImageBoxMap = ReadonlyMap<string, ImageBox>;

/** How many boxes are asked of the host at once. */
export const BOX_READS_IN_FLIGHT = 16;

// The sources of the <img> tags of rendered HTML as the DOM would read them. The renderer's
// output is serialized markup, so a tag's attributes are quoted and its entities few.
const IMG_SRC = /<img\b[^>]*?\ssrc="([^"]*)"/gi;
const ENTITY = /&(?:#(\d+)|#x([0-9a-f]+)|(amp|lt|gt|quot|apos|nbsp));/gi;
const NAMED: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: "\u00a0" };

function decodeEntities(text: string): string {
  return text.replace(ENTITY, (all, dec: string | undefined, hex: string | undefined, name: string | undefined) => {
    if (name !== undefined) return NAMED[name.toLowerCase()] ?? all;
    const code = dec !== undefined ? parseInt(dec, 10) : parseInt(hex ?? "", 16);
    return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : all;
  });
}

/** The local image references of rendered HTML, each once, in document order. */
export function localImageRefs(html: string): string[] {
  const refs = new Set<string>();
  for (const m of html.matchAll(IMG_SRC)) {
    const ref = decodeEntities(m[1]);
    if (ref !== "" && imageKind(ref) === "local") refs.add(ref);
  }
  return [...refs];
}

/**
 * Reads the boxes of `refs` with up to `BOX_READS_IN_FLIGHT` reads at once. A reference the host
 * refuses or cannot size is left out: that image keeps the browser's own sizing.
 */
export async function readImageBoxes(refs: readonly string[], read: BoxReader): Promise<Map<string, ImageBox>> {
  const boxes = new Map<string, ImageBox>();
  let next = 0;
  const reader = async (): Promise<void> => {
    while (next < refs.length) {
      const ref = refs[next++];
      const box = await read(ref).catch(() => null);
      if (box !== null) boxes.set(ref, box);
    }
  };
  await Promise.all(Array.from({ length: Math.min(BOX_READS_IN_FLIGHT, refs.length) }, reader));
  return boxes;
}

const shown = (n: number): string => String(Math.round(n * 100) / 100);

// A dimension attribute in pixels ("120", "120.5"); null for a percentage or anything else.
function pixels(attr: string): number | null {
  const m = /^\s*(\d+(?:\.\d+)?)\s*$/.exec(attr);
  return m ? Number(m[1]) : null;
}

/**
 * Gives `img` the box of `box` before it loads. The author's width and height, both written,
 * stand; with one of them the other follows the image's proportion; with neither the image
 * takes its own size (an SVG that only has a shape the column's width). The column's width
 * still bounds it, as the stylesheet says.
 */
export function fitImageBox(img: HTMLImageElement, box: ImageBox): void {
  const width = img.getAttribute("width");
  const height = img.getAttribute("height");
  if (width !== null && height !== null) return;
  // Explicit rather than from the attributes: it holds while the image has no source yet.
  img.style.aspectRatio = `${shown(box.width)} / ${shown(box.height)}`;
  if (width !== null) return;
  if (height !== null) {
    // The stylesheet's `height: auto` would otherwise drop the author's height.
    const px = pixels(height);
    if (px !== null) img.setAttribute("width", shown((px * box.width) / box.height));
    return;
  }
  if (box.ratio_only) {
    img.style.width = "100%";
    return;
  }
  img.setAttribute("width", shown(box.width));
  img.setAttribute("height", shown(box.height));
}

// Bytes of a data: image read for its header: the size of a PNG, GIF or WebP lies in its first
// few dozen, a JPEG's after its metadata.
const INLINE_HEAD_BYTES = 64 * 1024;

/** The box a raster image written as a data: address declares in its header; null when it does not tell. */
export function inlineImageBox(address: string): ImageBox | null {
  const head = inlineImageHead(address, INLINE_HEAD_BYTES);
  const size = head === null ? null : rasterSize(head);
  return size && size.width > 0 && size.height > 0
    ? { width: size.width, height: size.height, ratio_only: false }
    : null;
}

/**
 * Puts the known boxes on the local images of `root` (prepared content, references held back),
 * and on the raster images written into the document as data: addresses their own.
 */
export function applyImageBoxes(root: ParentNode, boxes: ImageBoxMap): void {
  for (const img of Array.from(root.querySelectorAll("img"))) {
    const ref = imageReference(img);
    // An inline image held back is one the limits refuse: its placeholder takes its place.
    const inline = imageKind(ref) === "inline";
    const box = inline ? (img.hasAttribute(HELD_SRC_ATTR) ? null : inlineImageBox(ref)) : boxes.get(ref);
    if (box) fitImageBox(img, box);
  }
}
