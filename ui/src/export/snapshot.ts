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

/** What every capture does to its private copy of the page before drawing. */
export function prepareClone(doc: Document): void {
  // Without the theme attribute the light custom properties apply, whatever the screen shows.
  doc.documentElement.removeAttribute("data-theme");
  for (const el of Array.from(doc.querySelectorAll<HTMLElement>(".code-copy, .tbl-copy"))) {
    el.style.display = "none";
  }
}

/** Draws `element` on a white background; the caller's options win over the fixed ones. */
export const snapshotElement: Snapshot = (element, options) =>
  html2canvas(element, {
    backgroundColor: "#ffffff",
    logging: false,
    useCORS: true,
    onclone: (doc) => prepareClone(doc),
    ...options,
  });
