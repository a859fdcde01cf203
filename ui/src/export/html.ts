// The standalone HTML file: a clean light copy of the article under the rules it needs, fonts inside, no script.
import { escapeAttribute, escapeHtml } from "../render/escape";
import type { DiagramTheme } from "../enhance/diagramEngine";
import { prepareContent } from "../enhance/remoteContent";
import { saveText, type OutputChannel } from "./channel";
import { drawLightDiagram, exportCopy, type LightDiagramDrawer } from "./exportCopy";
import { sanitizeExportBody } from "./exportSanitize";
import { UNNAMED_DOCUMENT, exportBaseName } from "./names";
import { exportStylesheet, fetchDataUrl } from "./pageCss";
import { restoreRemoteImages } from "./remotePlaceholders";

/** MIME type of the HTML file (used by the download fallback). */
export const HTML_MIME = "text/html";

/**
 * The file's text, in the document's language when it is known, laid out for the width of the
 * screen it is read on (a phone's too). The title and language are escaped, and a "</style"
 * inside the stylesheet is broken up so the style element cannot end early; all no-ops for
 * ordinary names and sheets.
 */
export function htmlDocument(title: string, css: string, body: string, lang = ""): string {
  return (
    "<!doctype html><html" +
    (lang ? ` lang="${escapeAttribute(lang)}"` : "") +
    '><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1"><title>' +
    escapeHtml(title) +
    "</title><style>" +
    css.replace(/<\/style/gi, "<\\/style") +
    '</style></head><body><article class="qx-content">' +
    body +
    "</article></body></html>"
  );
}

/** What the HTML export reads of the viewer. */
export interface HtmlExportInput {
  /** The open file's name; none for pasted text. */
  fileName: string | null;
  /** The file's title (the document's own, else its file name) and the document's language. */
  title: string;
  documentLang: string;
  /** The render result's HTML, the body's source when there is no article (the source view). */
  html: string;
  /** The reading pane's article, enhanced: the body is its clean light copy. */
  article: HTMLElement | null;
  theme: DiagramTheme;
  allowRemoteImages: boolean;
  /** Interface language, for the texts of the viewer's own that the copy may hold. */
  lang: string;
}

/** The page facilities the file is made with; tests hand in stand-ins. */
export interface HtmlFacilities {
  /** The stylesheet for `file`, the exported document parsed inertly (to see which rules it needs). */
  stylesheet(file: Document): Promise<string>;
  drawLight: LightDiagramDrawer;
}

// The file has no lightbox: its images do not offer to zoom. And it scrolls as a page: the
// viewer's own frame holds the page to the window's height and lets only its panes scroll.
const FILE_ONLY_CSS = "\n.qx-content img { cursor: auto; }\nhtml, body { height: auto; overflow: visible; }";

/** The page's own: its style sheets with their fonts and images fetched from its origin, Mermaid. */
export const pageHtmlFacilities: HtmlFacilities = {
  stylesheet: async (file) =>
    (await exportStylesheet(document, file, fetchDataUrl, Array.from(document.fonts))) + FILE_ONLY_CSS,
  drawLight: drawLightDiagram,
};

// Without an article the render result stands in for it, prepared as an insertion would be.
function articleOf(input: HtmlExportInput): HTMLElement {
  if (input.article) return input.article;
  const scratch = document.implementation.createHTMLDocument("");
  const article = scratch.createElement("article");
  article.append(
    prepareContent(input.html, { allowRemoteImages: input.allowRemoteImages, baseUrl: document.baseURI }, scratch),
  );
  return article;
}

/** The whole file's text for the input. */
export async function htmlExportText(input: HtmlExportInput, facilities: HtmlFacilities): Promise<string> {
  const copy = await exportCopy(articleOf(input), {
    theme: input.theme,
    allowRemoteImages: input.allowRemoteImages,
    lang: input.lang,
    drawLight: facilities.drawLight,
  });
  if (!input.allowRemoteImages) restoreRemoteImages(copy, input.html);
  const body = sanitizeExportBody(copy.innerHTML);
  const title = input.title || input.fileName || UNNAMED_DOCUMENT;
  const file = new DOMParser().parseFromString(htmlDocument(title, "", body), "text/html");
  return htmlDocument(title, await facilities.stylesheet(file), body, input.documentLang);
}

/** Saves the HTML file under the base name; true when written or downloaded, false when cancelled. */
export async function saveHtmlFile(
  channel: OutputChannel,
  input: HtmlExportInput,
  facilities: HtmlFacilities = pageHtmlFacilities,
): Promise<boolean> {
  const text = await htmlExportText(input, facilities);
  return saveText(channel, `${exportBaseName(input.fileName)}.html`, text, HTML_MIME);
}
