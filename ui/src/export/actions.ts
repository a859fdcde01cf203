// The four toolbar actions: what they read from the viewer, their status texts and failure paths.
import { translate } from "../app/i18n";
import type { MarkdownFile, ShellClient } from "../shell";
import { browserDownload, saveBytes, type Download, type OutputChannel, type SaveBytes } from "./channel";
import { pageHtmlFacilities, saveHtmlExport, type HtmlFacilities } from "./html";
import { exportBaseName } from "./names";
import { richCopyHtml, writeRichClipboard } from "./richCopy";

/** What an action reads from the viewer when its button is pressed. */
export interface ExportSource {
  state: {
    doc: Pick<MarkdownFile, "name" | "content"> | null;
    pastedText: string | null;
    renderResult: { html: string } | null;
    lang: string;
    // Read by the HTML export; the viewer's state always has them.
    theme?: "light" | "dark";
    allowRemoteImages?: boolean;
  };
  /** The reading pane's article; none in the source view. */
  article: HTMLElement | null;
  shell: Pick<ShellClient, "invoke">;
  setStatus(text: string): void;
}

/** A paginated or Word export of the content element under a base name. */
export type ElementExport = (content: HTMLElement, baseName: string, save: SaveBytes) => Promise<boolean>;

/** The page facilities the actions use; tests hand in stand-ins. */
export interface ExportFacilities {
  download: Download;
  print(): void;
  clipboard(): Pick<Clipboard, "write"> | null;
  html: HtmlFacilities;
  exportToPdf: ElementExport;
  exportToDocx: ElementExport;
}

/** The page's own facilities. The PDF and Word code, with its libraries, loads on first use. */
export const pageFacilities: ExportFacilities = {
  download: browserDownload,
  print: () => window.print(),
  clipboard: () => (typeof navigator !== "undefined" && navigator.clipboard ? navigator.clipboard : null),
  html: pageHtmlFacilities,
  exportToPdf: async (content, baseName, save) => (await import("./pdf/exportPdf")).exportToPdf(content, baseName, save),
  exportToDocx: async (content, baseName, save) =>
    (await import("./word/exportDocx")).exportToDocx(content, baseName, save),
};

function channelOf(src: ExportSource, page: ExportFacilities): OutputChannel {
  return { shell: src.shell, download: page.download };
}

function fileNameOf(src: ExportSource): string | null {
  return src.state.doc ? src.state.doc.name : null;
}

function reportExported(src: ExportSource): void {
  src.setStatus(translate(src.state.lang, "exported"));
}

/**
 * Saves the article (the render result in the source view) as one self-contained HTML file;
 * nothing without a render result.
 */
export async function exportToHtml(src: ExportSource, page: ExportFacilities = pageFacilities): Promise<void> {
  const result = src.state.renderResult;
  if (!result) return;
  try {
    const input = {
      fileName: fileNameOf(src),
      html: result.html,
      article: src.article,
      theme: src.state.theme ?? "light",
      allowRemoteImages: src.state.allowRemoteImages ?? false,
      lang: src.state.lang,
    };
    const saved = await saveHtmlExport(channelOf(src, page), input, page.html);
    if (saved) reportExported(src);
  } catch (e) {
    console.error("[QUEX] HTML export failed", e);
  }
}

/** Puts the live content (HTML) and the Markdown source (plain text) on the clipboard. */
export async function copyAsRichText(src: ExportSource, page: ExportFacilities = pageFacilities): Promise<void> {
  if (!src.article) return;
  const text = src.state.doc ? src.state.doc.content : (src.state.pastedText ?? "");
  try {
    const clipboard = page.clipboard();
    if (!clipboard) throw new Error("no clipboard");
    await writeRichClipboard(clipboard, richCopyHtml(src.article), text);
    src.setStatus(translate(src.state.lang, "copied_rich"));
  } catch (e) {
    // The status keeps its text: a refused clipboard is not reported.
    console.warn("[QUEX] rich copy failed", e);
  }
}

/** The PDF export; any failure opens the print dialog instead, leaving the status alone. */
export async function runPdfExport(src: ExportSource, page: ExportFacilities = pageFacilities): Promise<void> {
  const article = src.article;
  if (!article) return;
  const channel = channelOf(src, page);
  try {
    const saved = await page.exportToPdf(article, exportBaseName(fileNameOf(src)), (name, bytes) =>
      saveBytes(channel, name, bytes),
    );
    if (saved) reportExported(src);
  } catch (e) {
    console.error("[QUEX] PDF export failed, opening the print dialog", e);
    page.print();
  }
}

/** The Word export; a failure shows `openFail`, the only failure text the viewer has. */
export async function runWordExport(src: ExportSource, page: ExportFacilities = pageFacilities): Promise<void> {
  const article = src.article;
  if (!article) return;
  const channel = channelOf(src, page);
  try {
    const saved = await page.exportToDocx(article, exportBaseName(fileNameOf(src)), (name, bytes) =>
      saveBytes(channel, name, bytes),
    );
    if (saved) reportExported(src);
  } catch (e) {
    console.error("[QUEX] Word export failed", e);
    src.setStatus(translate(src.state.lang, "openFail"));
  }
}
