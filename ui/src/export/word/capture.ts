// Pictures of formulas and diagrams: a copy drawn off screen with html2canvas, as a PNG.
import { AlignmentType, ImageRun, Paragraph } from "docx";
import { hasInk } from "../ink";
import type { Snapshot } from "../snapshot";
import { MAX_PICTURE_WIDTH, dataUrlBytes } from "./picture";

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
export function isFormula(el: Element): boolean {
  return el.classList.contains("math-block") || el.classList.contains("katex-display");
}

/**
 * What inside `el` is pictured. A diagram: its svg, else any svg, else `el`. A formula: the whole
 * display formula, else the formula, else `el`; never an svg inside it, which is only a piece of
 * one symbol (the stroke of a root sign, a stretched brace).
 */
export function captureTarget(el: Element): Element {
  if (isFormula(el)) {
    if (el.classList.contains("katex-display")) return el;
    return el.querySelector(".katex-display") ?? el.querySelector(".katex") ?? el;
  }
  return el.querySelector("svg.mermaid") ?? el.querySelector("svg") ?? el;
}

/** A diagram svg's drawing size: the view box width rounded and held to 60 … 560, the height in proportion. */
export function svgCaptureSize(viewBox: string | null): { width: number; height: number } | null {
  const parts = (viewBox ?? "").trim().split(/[\s,]+/).map(Number);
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

/**
 * Draws a copy of the element's picture part in a white box off screen; fails with "blank
 * capture" when the drawing is blank. The box is removed whatever happens.
 */
export async function captureElementImage(
  el: Element,
  snapshot: Snapshot,
  scale: number = CAPTURE_SCALE,
): Promise<ElementImage> {
  const copy = captureTarget(el).cloneNode(true);
  if (copy instanceof Element && copy.tagName.toLowerCase() === "svg") sizeSvgCopy(copy);
  const box = document.createElement("div");
  box.setAttribute("style", CAPTURE_STYLE);
  box.appendChild(copy);
  document.body.appendChild(box);
  let canvas: HTMLCanvasElement;
  try {
    const width = Math.max(40, box.scrollWidth);
    const height = Math.max(24, box.scrollHeight);
    canvas = await snapshot(box, { scale, width, height, windowWidth: width + 40, windowHeight: height + 40 });
  } finally {
    box.remove();
  }
  if (!hasInk(canvas)) throw new Error("blank capture");
  return { url: canvas.toDataURL("image/png"), w: canvas.width / scale, h: canvas.height / scale };
}

/** A centred paragraph with the captured picture, at most 560 px wide. */
export function imageParagraph(image: ElementImage): Paragraph {
  const width = Math.round(Math.min(MAX_PICTURE_WIDTH, image.w));
  const height = Math.round((Math.min(MAX_PICTURE_WIDTH, image.w) * image.h) / image.w);
  return new Paragraph({
    alignment: AlignmentType.CENTER,
    spacing: { before: 120, after: 120 },
    children: [new ImageRun({ type: "png", data: dataUrlBytes(image.url), transformation: { width, height } })],
  });
}
