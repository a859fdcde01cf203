// The standalone HTML file: the render result's HTML under the page's stylesheet, with no script.
import { escapeHtml } from "../render";
import { saveText, type OutputChannel } from "./channel";
import { UNNAMED_DOCUMENT, exportBaseName } from "./names";

/** MIME type of the HTML file (used by the download fallback). */
export const HTML_MIME = "text/html";

/**
 * The file's text. The title is escaped, and a "</style" inside the stylesheet is broken up so
 * the style element cannot end early; both are no-ops for ordinary names and sheets.
 */
export function htmlDocument(title: string, css: string, body: string): string {
  return (
    '<!doctype html><html><head><meta charset="utf-8"><title>' +
    escapeHtml(title) +
    "</title><style>" +
    css.replace(/<\/style/gi, "<\\/style") +
    '</style></head><body><article class="qx-content">' +
    body +
    "</article></body></html>"
  );
}

/** What the HTML export reads: the open file's name (none for pasted text) and the rendered HTML. */
export interface HtmlExportInput {
  fileName: string | null;
  html: string;
  css: string;
}

/** Saves the HTML file under the base name; true when written or downloaded, false when cancelled. */
export function saveHtmlExport(channel: OutputChannel, input: HtmlExportInput): Promise<boolean> {
  const text = htmlDocument(input.fileName ?? UNNAMED_DOCUMENT, input.css, input.html);
  return saveText(channel, `${exportBaseName(input.fileName)}.html`, text, HTML_MIME);
}
