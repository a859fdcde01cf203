// Diagram pictures drawn straight from their SVG: each diagram once, at its own drawn size, the
// images decoded side by side, instead of a page copy per batch drawn by html2canvas.
import { captureTarget, svgCaptureSize, type ElementImage } from "./capture";
import { pageEncoder, type PictureEncoder } from "./pictureEncoder";

/** Diagram pictures are drawn at this scale: sharp in print, small enough to make quickly. */
export const DIAGRAM_SCALE = 1.5;
/** How many diagram images are decoded at once. */
export const DIAGRAMS_IN_FLIGHT = 4;
// The white margin around a picture, as the capture box has it, in CSS pixels.
const PAD_X = 10;
const PAD_Y = 6;

/** The svg as a standalone image address, sized from its view box; null without a usable one. */
export function svgImageAddress(svg: Element): { url: string; width: number; height: number } | null {
  const size = svgCaptureSize(svg.getAttribute("viewBox"));
  if (!size) return null;
  const copy = svg.cloneNode(true) as Element;
  copy.setAttribute("width", String(size.width));
  copy.setAttribute("height", String(size.height));
  copy.removeAttribute("style");
  const text = new XMLSerializer().serializeToString(copy);
  return { url: `data:image/svg+xml;charset=utf-8,${encodeURIComponent(text)}`, ...size };
}

/**
 * Draws a diagram's svg as an image onto a white canvas, encoded by `encoder`. Rejects when it
 * has no usable view box, does not decode, or the engine will not give the drawing back (a
 * tainted canvas), so that the caller can picture it another way.
 */
export async function drawDiagramPicture(
  block: Element,
  scale: number = DIAGRAM_SCALE,
  encoder: PictureEncoder = pageEncoder,
): Promise<ElementImage> {
  const svg = captureTarget(block);
  const image = svg.localName === "svg" ? svgImageAddress(svg) : null;
  if (!image) throw new Error("no drawable svg");
  const img = new Image();
  img.src = image.url;
  await img.decode();
  const canvas = document.createElement("canvas");
  canvas.width = Math.round((image.width + 2 * PAD_X) * scale);
  canvas.height = Math.round((image.height + 2 * PAD_Y) * scale);
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no 2d context");
  ctx.fillStyle = "#fff";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(img, PAD_X * scale, PAD_Y * scale, image.width * scale, image.height * scale);
  try {
    return await encoder.encode(canvas, scale);
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
}

/**
 * Starts the pictures of all `blocks`, `DIAGRAMS_IN_FLIGHT` at a time in document order; each
 * block's picture is its promise in the map (rejected when it could not be drawn this way).
 */
export function diagramPictures(
  blocks: readonly Element[],
  draw: (block: Element) => Promise<ElementImage> = drawDiagramPicture,
): Map<Element, Promise<ElementImage>> {
  const settled = new Map<Element, { resolve(v: ElementImage): void; reject(e: unknown): void }>();
  const pictures = new Map<Element, Promise<ElementImage>>();
  for (const block of blocks) {
    const picture = new Promise<ElementImage>((resolve, reject) => settled.set(block, { resolve, reject }));
    // A picture nobody asks for must not surface as an unhandled rejection.
    picture.catch(() => {});
    pictures.set(block, picture);
  }
  let next = 0;
  const worker = async (): Promise<void> => {
    while (next < blocks.length) {
      const block = blocks[next++];
      const done = settled.get(block)!;
      await draw(block).then(done.resolve, done.reject);
    }
  };
  for (let i = 0; i < Math.min(DIAGRAMS_IN_FLIGHT, blocks.length); i++) void worker();
  return pictures;
}
