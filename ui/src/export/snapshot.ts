// Draws an element into a canvas with html2canvas, in the light look and without copy buttons.
import html2canvas from "html2canvas";

/** The html2canvas options callers add: scale, crop (x and y from the element's own corner) and window size. */
export type SnapshotOptions = Partial<{
  scale: number;
  width: number;
  height: number;
  x: number;
  y: number;
  windowWidth: number;
  windowHeight: number;
}>;

/** Draws into a canvas; the PDF and Word exports take this as an argument so tests can stand in. */
export type Snapshot = (element: HTMLElement, options: SnapshotOptions) => Promise<HTMLCanvasElement>;

/** Takes the code and table copy buttons out of a copy: they are controls, not content. */
export function hideCopyButtons(root: Document | Element): void {
  for (const el of Array.from(root.querySelectorAll<HTMLElement>(".code-copy, .tbl-copy"))) {
    el.style.display = "none";
  }
}

/** What every capture does to its private copy of the page before drawing. */
export function prepareClone(doc: Document): void {
  // Without the theme attribute the light custom properties apply, whatever the screen shows.
  doc.documentElement.removeAttribute("data-theme");
  hideCopyButtons(doc);
}

/**
 * True for a part of the page that has nothing to do with drawing `target`: a child of the body
 * that does not hold it (the viewer itself, with the live article). Style sheets stay.
 */
export function outsideCapture(node: Element, target: Element): boolean {
  const body = target.ownerDocument.body;
  if (node.parentElement !== body || node.contains(target)) return false;
  return node.tagName !== "STYLE" && node.tagName !== "LINK";
}

/**
 * Draws `element` on a white background; the caller's options win over the fixed ones.
 * html2canvas copies the whole page before drawing; leaving the viewer out of that copy changes
 * nothing drawn (the captured copies stand on their own at the body's top level) but spares
 * copying the live article and its computed styles for every picture.
 */
export const snapshotElement: Snapshot = (element, options) =>
  html2canvas(element, {
    backgroundColor: "#ffffff",
    logging: false,
    useCORS: true,
    onclone: (doc) => prepareClone(doc),
    ignoreElements: (node) => outsideCapture(node, element),
    ...options,
  });
