// The clean light copy of the live article that the exports save or print.
import { LINE_ATTR } from "../render/rules/sourceLines";
import { say, translate } from "../i18n";
import { diagramSource } from "../render";
import { loadDiagramEngine, type DiagramTheme } from "../enhance/diagramEngine";
import { diagramFailure, diagramIndex, drawDiagramContent, failureReason } from "../enhance/drawDiagrams";
import { nameFootnotes } from "../enhance/footnoteLabel";
import { HELD_SRC_ATTR } from "../enhance/remoteContent";
import { imageKind, imageReference, settleHeldImage } from "../enhance/resolveImages";
import { remoteRefusal, replaceRemoteImage } from "../enhance/remotePlaceholder";
import { clearHits } from "../enhance/search";
import { joinTableParts } from "../enhance/tableParts";
import { unwrapChunks } from "../enhance/chunks";

/**
 * Draws a diagram source in the light look under the SVG id `id`, filtered for remote content
 * as on screen; the drawing comes back detached. Rejects when the diagram cannot be drawn.
 */
export type LightDiagramDrawer = (source: string, id: string, allowRemoteImages: boolean) => Promise<DocumentFragment>;

/** The page's light drawing: the enhancement's engine, checks and preparation, in the light theme. */
export const drawLightDiagram: LightDiagramDrawer = (source, id, allowRemoteImages) =>
  drawDiagramContent(source, id, { theme: "light", allowRemoteImages, loadEngine: loadDiagramEngine }, document);

/** What the copy needs to know of the viewer. */
export interface ExportCopyOptions {
  /** The theme the article was drawn in: dark diagrams are drawn again in the light look. */
  theme: DiagramTheme;
  allowRemoteImages: boolean;
  /** Interface language, for the blocked-image placeholder of an image the enhancement had not reached. */
  lang: string;
  drawLight: LightDiagramDrawer;
}

// Controls of the viewer: they do nothing outside it.
const CONTROLS = ".code-copy, .tbl-copy, .heading-link";

// Attributes only the viewer reads (held image references, diagram store indexes and sources,
// lazy loading, which a printed or saved copy must not wait on, and the blocks' source lines).
const VIEWER_ATTRS = [HELD_SRC_ATTR, "data-mermaid", "data-src", "data-theme", "loading", LINE_ATTR];

function sourceOf(block: Element): string | null {
  const written = block.getAttribute("data-src");
  if (written !== null) return written;
  const at = diagramIndex(block);
  return at === null ? null : diagramSource(at);
}

// A block needs drawing when the screen has not drawn it yet, or drew it in the dark theme.
function needsDrawing(block: Element, theme: DiagramTheme): boolean {
  if (block.querySelector(":scope > .mermaid-error") !== null) return false;
  return block.querySelector(":scope > .mermaid-svg") === null || theme === "dark";
}

async function lightDiagrams(copy: HTMLElement, options: ExportCopyOptions): Promise<void> {
  const doc = copy.ownerDocument;
  const stamp = Date.now().toString(36);
  for (const [index, block] of Array.from(copy.querySelectorAll("[data-mermaid]")).entries()) {
    if (!needsDrawing(block, options.theme)) continue;
    const source = sourceOf(block);
    // The screen leaves an empty diagram loading; so does the copy.
    if (source === null || source === "") continue;
    try {
      const drawing = await options.drawLight(source, `mmd-export-${stamp}-${index}`, options.allowRemoteImages);
      const box = doc.createElement("div");
      box.className = "mermaid-svg";
      box.append(drawing);
      block.replaceChildren(box);
    } catch (e) {
      console.warn("[QUEX] diagram not drawn for the export:", e instanceof Error ? e.message : String(e));
      block.replaceChildren(diagramFailure(doc, source, translate(options.lang, "diagramFailed"), failureReason(e)));
    }
  }
}

// Images the enhancement has not reached yet: as it would have left them.
function settleHeldImages(copy: HTMLElement, options: ExportCopyOptions): void {
  for (const img of Array.from(copy.querySelectorAll(`img[${HELD_SRC_ATTR}]`))) {
    const ref = imageReference(img);
    const refusal = imageKind(ref) === "remote" ? remoteRefusal(ref, options.allowRemoteImages) : null;
    if (refusal !== null) {
      // The same placeholder as on screen, which the exports know how to put back.
      replaceRemoteImage(img, ref, refusal, {
        text: (key) => translate(options.lang, key),
        say: (m) => say(options.lang, m),
      });
    } else {
      settleHeldImage(img, ref, (m) => say(options.lang, m));
    }
  }
}

function dropViewerParts(copy: HTMLElement): void {
  for (const control of Array.from(copy.querySelectorAll(CONTROLS))) control.remove();
  clearHits(copy);
  const selector = VIEWER_ATTRS.map((name) => `[${name}]`).join(",");
  for (const el of Array.from(copy.querySelectorAll(selector))) {
    for (const name of VIEWER_ATTRS) el.removeAttribute(name);
  }
}

/**
 * A detached, cleaned copy of the live `article` for an export to save or print: a bare
 * `article.qx-content` (none of the live article's own attributes: id, font scale, insertion
 * count) holding copies of its children, in the light look. Diagrams drawn in the dark theme,
 * or not drawn yet, are drawn light (a failure shows the failure block, as on screen); diagrams
 * that failed on screen keep their failure block. Images the enhancement had not reached are
 * settled as it would have. A table shown in parts is one table again. The footnotes' heading
 * is worded in the interface language, as on screen. Copy buttons, search marks
 * and viewer-only attributes are gone.
 * The copy lives in an inert document of its own, so nothing in it loads until it is put into
 * a page; the live article is not touched. The copy is not sanitised again here: that is the
 * writer's last step.
 */
export async function exportCopy(article: HTMLElement, options: ExportCopyOptions): Promise<HTMLElement> {
  const doc = article.ownerDocument.implementation.createHTMLDocument("");
  const copy = doc.createElement("article");
  copy.className = "qx-content";
  for (const child of Array.from(article.childNodes)) copy.append(doc.importNode(child, true));
  // The chunks only spare the screen's layout.
  unwrapChunks(copy);
  // A long table is shown in parts; a saved or printed one is one table.
  joinTableParts(copy);
  await lightDiagrams(copy, options);
  settleHeldImages(copy, options);
  dropViewerParts(copy);
  // An export made without the screen (the command line's) has the renderer's English heading.
  nameFootnotes(copy, translate(options.lang, "footnotes"));
  return copy;
}
