// Pictures of formulas and diagrams: a copy drawn off screen with html2canvas, as a PNG.
import type { Paragraph } from "docx";
import { hasInk } from "../ink";
import type { Snapshot } from "../snapshot";
import { PAGE_FRAME, type BlockFrame } from "./frame";
import { dataUrlBytes, pictureParagraph, pictureSize } from "./picture";

/** A captured picture: a PNG data URL and its size in CSS pixels (canvas size / scale). */
export interface ElementImage {
  url: string;
  w: number;
  h: number;
}

/** Captures are drawn at this scale unless told otherwise. */
export const CAPTURE_SCALE = 3;
/** Bounds of a diagram's width in the capture. */
export const MIN_SVG_WIDTH = 60;
export const MAX_SVG_WIDTH = 560;

const CAPTURE_STYLE =
  "background:#fff;padding:6px 10px;display:inline-block;color:#1f2328;position:absolute;left:-99999px;top:0";

/** True for a display formula's element (its wrapper or KaTeX's own). */
export function isDisplayFormula(el: Element): boolean {
  return el.classList.contains("math-block") || el.classList.contains("katex-display");
}

/**
 * What inside `el` is pictured. A diagram: its svg, else any svg, else `el`. A formula: the whole
 * display formula, else the formula, else `el`; never an svg inside it, which is only a piece of
 * one symbol (the stroke of a root sign, a stretched brace).
 */
export function captureTarget(el: Element): Element {
  if (isDisplayFormula(el)) {
    if (el.classList.contains("katex-display")) return el;
    return el.querySelector(".katex-display") ?? el.querySelector(".katex") ?? el;
  }
  return el.querySelector("svg.mermaid") ?? el.querySelector("svg") ?? el;
}

/** A diagram svg's drawing size: the view box width rounded and held to 60 … 560, the height in proportion. */
export function svgCaptureSize(viewBox: string | null): { width: number; height: number } | null {
  const parts = (viewBox ?? "")
    .trim()
    .split(/[\s,]+/)
    .map(Number);
  if (parts.length !== 4 || parts.some((n) => !Number.isFinite(n))) return null;
  const [, , boxWidth, boxHeight] = parts;
  if (boxWidth <= 0 || boxHeight <= 0) return null;
  const width = Math.min(MAX_SVG_WIDTH, Math.max(MIN_SVG_WIDTH, Math.round(boxWidth)));
  return { width, height: Math.round((width * boxHeight) / boxWidth) };
}

/** Gives an svg copy a fixed size from its view box; one without a usable view box keeps its own. */
export function sizeSvgCopy(svg: Element): void {
  const size = svgCaptureSize(svg.getAttribute("viewBox"));
  if (!size) return;
  svg.setAttribute("width", String(size.width));
  svg.setAttribute("height", String(size.height));
  svg.setAttribute("style", `max-width:none;width:${size.width}px;height:auto`);
}

/** A white box holding a copy of the element's picture part; not yet in the page. */
function captureBox(el: Element, style: string): HTMLDivElement {
  const copy = captureTarget(el).cloneNode(true);
  if (copy instanceof Element && copy.tagName.toLowerCase() === "svg") sizeSvgCopy(copy);
  const box = document.createElement("div");
  box.setAttribute("style", style);
  box.appendChild(copy);
  return box;
}

/** The drawn size of a box in the page: at least 40 × 24. */
function boxSize(box: HTMLElement): { width: number; height: number } {
  return { width: Math.max(40, box.scrollWidth), height: Math.max(24, box.scrollHeight) };
}

/** The picture of a finished drawing; fails with "blank capture" when nothing was drawn. */
export function finishCapture(canvas: HTMLCanvasElement, scale: number): ElementImage {
  if (!hasInk(canvas)) throw new Error("blank capture");
  return { url: canvas.toDataURL("image/png"), w: canvas.width / scale, h: canvas.height / scale };
}

/**
 * Draws a copy of the element's picture part in a white box off screen; fails with "blank
 * capture" when the drawing is blank. The box is removed whatever happens.
 */
export async function captureElementImage(
  el: Element,
  snapshot: Snapshot,
  scale: number = CAPTURE_SCALE,
): Promise<ElementImage> {
  const box = captureBox(el, CAPTURE_STYLE);
  document.body.appendChild(box);
  let canvas: HTMLCanvasElement;
  try {
    const { width, height } = boxSize(box);
    canvas = await snapshot(box, { scale, width, height, windowWidth: width + 40, windowHeight: height + 40 });
  } finally {
    box.remove();
  }
  return finishCapture(canvas, scale);
}

/** Pictures drawn together in one capture, and the rows one such drawing may take. */
export const BATCH_SIZE = 16;
export const MAX_BATCH_HEIGHT = 4000;
const BATCH_GAP = 8;
// A single capture's box, placed in the batch's frame instead of far left of the page.
const BATCH_BOX_STYLE = CAPTURE_STYLE.replace("left:-99999px", "left:0");

/** Where each box of a batch goes: its top in the batch, by whole pixels, and its size. */
export interface BatchSlot {
  top: number;
  width: number;
  height: number;
}

/** Stacks boxes of these sizes with a gap, and splits them into drawings of at most `maxHeight` rows. */
export function stackBoxes(sizes: readonly { width: number; height: number }[], maxHeight: number): BatchSlot[][] {
  const groups: BatchSlot[][] = [];
  let group: BatchSlot[] = [];
  let top = 0;
  let groupTop = 0;
  for (const { width, height } of sizes) {
    const rows = Math.ceil(height);
    if (group.length > 0 && top + rows - groupTop > maxHeight) {
      groups.push(group);
      group = [];
      groupTop = top;
    }
    group.push({ top, width, height });
    top += rows + BATCH_GAP;
  }
  if (group.length > 0) groups.push(group);
  return groups;
}

/** Copies rows of a batch drawing into a canvas of their own. */
function cropCanvas(source: HTMLCanvasElement, y: number, width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no 2d context for a capture");
  ctx.fillStyle = "#fff";
  ctx.fillRect(0, 0, width, height);
  ctx.drawImage(source, 0, y, width, height, 0, 0, width, height);
  return canvas;
}

/**
 * Draws several elements' pictures with one html2canvas run per `MAX_BATCH_HEIGHT` rows: each run
 * costs a page copy in a fresh frame, about a quarter of a second whatever it draws. Each box is
 * laid out as `captureElementImage` lays it out and cut from the drawing at its own size. A
 * drawing that fails is retried element by element.
 */
export async function captureElementImages(
  els: readonly Element[],
  snapshot: Snapshot,
  scale: number = CAPTURE_SCALE,
): Promise<PromiseSettledResult<ElementImage>[]> {
  const results: PromiseSettledResult<ElementImage>[] = [];
  const settle = async (work: () => Promise<ElementImage>) => {
    try {
      results.push({ status: "fulfilled", value: await work() });
    } catch (reason) {
      results.push({ status: "rejected", reason });
    }
  };
  // Positioned in a wide frame, a box shrinks to its content as it does far left of the page.
  const frame = document.createElement("div");
  frame.setAttribute("style", "position:absolute;left:-99999px;top:0;width:99999px;height:0");
  const boxes = els.map((el) => captureBox(el, BATCH_BOX_STYLE));
  for (const box of boxes) frame.appendChild(box);
  document.body.appendChild(frame);
  try {
    const groups = stackBoxes(boxes.map(boxSize), MAX_BATCH_HEIGHT);
    groups.flat().forEach((slot, i) => boxes[i].style.setProperty("top", `${slot.top}px`));
    let next = 0;
    for (const group of groups) {
      const first = next;
      next += group.length;
      const top = group[0].top;
      const last = group[group.length - 1];
      const width = Math.max(...group.map((slot) => slot.width));
      const height = last.top + last.height - top;
      let drawing: HTMLCanvasElement;
      try {
        drawing = await snapshot(frame, {
          scale,
          x: 0,
          y: top,
          width,
          height,
          windowWidth: width + 40,
          windowHeight: height + 40,
        });
      } catch {
        for (let i = first; i < next; i++) await settle(() => captureElementImage(els[i], snapshot, scale));
        continue;
      }
      for (const slot of group) {
        await settle(async () =>
          finishCapture(
            cropCanvas(
              drawing,
              (slot.top - top) * scale,
              Math.floor(slot.width * scale),
              Math.floor(slot.height * scale),
            ),
            scale,
          ),
        );
      }
      drawing.width = 0;
      drawing.height = 0;
    }
  } finally {
    frame.remove();
  }
  return results;
}

/**
 * `capture` for a whole content element: the first request for one of `candidates` draws it
 * together with the next ones in a batch, and later requests take their pictures from that.
 * Anything else is captured on its own.
 */
export function batchedCapture(
  candidates: readonly Element[],
  snapshot: Snapshot,
  scale: number = CAPTURE_SCALE,
): (el: Element) => Promise<ElementImage> {
  const index = new Map(candidates.map((el, i) => [el, i]));
  const pending = new Map<Element, Promise<ElementImage>>();
  return (el) => {
    const known = pending.get(el);
    if (known) {
      pending.delete(el);
      return known;
    }
    const at = index.get(el);
    if (at === undefined) return captureElementImage(el, snapshot, scale);
    const batch = candidates.slice(at, at + BATCH_SIZE).filter((c) => !pending.has(c));
    const drawn = captureElementImages(batch, snapshot, scale);
    batch.forEach((c, i) => {
      const picture = drawn.then((all) => {
        const r = all[i];
        if (r.status === "fulfilled") return r.value;
        throw r.reason;
      });
      // A picture never asked for must not surface as an unhandled rejection.
      picture.catch(() => {});
      pending.set(c, picture);
    });
    const mine = pending.get(el);
    pending.delete(el);
    if (!mine) throw new Error("capture batch lost its first element");
    return mine;
  };
}

/** A centred paragraph with the captured picture, at most 560 px wide, placed in the frame. */
export function imageParagraph(image: ElementImage, frame: BlockFrame = PAGE_FRAME): Paragraph {
  return pictureParagraph({ bytes: dataUrlBytes(image.url), type: "png", ...pictureSize(image.w, image.h) }, frame);
}
