// Local images laid out at their real size before they load: the boxes their headers declare,
// read through the host ahead of the insertion, are put on the images, so nothing below moves
// when they arrive.
import type { ImageBox } from "../shell";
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

/** Puts the known boxes on the local images of `root` (prepared content, references held back). */
export function applyImageBoxes(root: ParentNode, boxes: ImageBoxMap): void {
  if (boxes.size === 0) return;
  for (const img of Array.from(root.querySelectorAll("img"))) {
    const box = boxes.get(imageReference(img));
    if (box !== undefined) fitImageBox(img, box);
  }
}
