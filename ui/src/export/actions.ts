// The four toolbar actions: what they read from the viewer, their status texts and failure paths.
import { message, translate, type Message } from "../i18n";
import type { MarkdownFile, PdfPrinted, ShellClient } from "../shell";
import { browserDownload, saveBytes, type Download, type OutputChannel, type SaveBytes } from "./channel";
import { pageHtmlFacilities, saveHtmlFile, type HtmlFacilities } from "./html";
import { exportBaseName } from "./names";
import { documentInfo, type DocumentInfo } from "./documentInfo";
import { exportCopy } from "./exportCopy";
import type { PdfExport } from "./pdf/printToPdf";
import { linkRemoteImages } from "./remotePlaceholders";
import { richCopyHtml, writeRichClipboard } from "./richCopy";

/** What an action reads from the viewer when its button is pressed. */
export interface ExportSource {
  state: {
    doc: (Pick<MarkdownFile, "name" | "content"> & { dir?: string }) | null;
    pastedText: string | null;
    renderResult: { html: string; frontMatter?: { data: unknown } } | null;
    lang: string;
    // Read by the HTML export; the viewer's state always has them.
    theme?: "light" | "dark";
    allowRemoteImages?: boolean;
  };
  /** The reading pane's article; none in the source view. */
  article: HTMLElement | null;
  shell: Pick<ShellClient, "invoke"> & Partial<Pick<ShellClient, "isDesktop">>;
  /** Writes the status line; the viewer words the message in its language. */
  setStatus(status: Message): void;
  /** Where to write without asking (an export from the command line). */
  target?: string | null;
}

/** A paginated or Word export of the content element under a base name, with what the file says about the document. */
export type ElementExport = (
  content: HTMLElement,
  baseName: string,
  save: SaveBytes,
  info: DocumentInfo,
) => Promise<boolean>;

/** The page facilities the actions use; tests hand in stand-ins. */
export interface ExportFacilities {
  download: Download;
  print(): void;
  clipboard(): Pick<Clipboard, "write"> | null;
  html: HtmlFacilities;
  printToPdf(content: HTMLElement, job: PdfExport): Promise<PdfPrinted | false>;
  convertToDocx: ElementExport;
}

/** The page's own facilities. The PDF and Word code, with its libraries, loads on first use. */
export const pageFacilities: ExportFacilities = {
  download: browserDownload,
  print: () => window.print(),
  clipboard: () => (typeof navigator !== "undefined" && navigator.clipboard ? navigator.clipboard : null),
  html: pageHtmlFacilities,
  printToPdf: async (content, job) => (await import("./pdf/printToPdf")).printToPdf(content, job),
  convertToDocx: async (content, baseName, save, info) =>
    (await import("./word/convertToDocx")).convertToDocx(content, baseName, save, info),
};

function channelOf(src: ExportSource, page: ExportFacilities): OutputChannel {
  return {
    shell: src.shell,
    download: page.download,
    folder: src.state.doc?.dir ?? null,
    target: src.target ?? null,
    dialogTitle: translate(src.state.lang, "dialogSave"),
  };
}

function fileNameOf(src: ExportSource): string | null {
  return src.state.doc ? src.state.doc.name : null;
}

function reportExported(src: ExportSource): void {
  src.setStatus(message("exported"));
}

/** Writes the HTML file; false when the dialog was cancelled or there is nothing rendered. Rejects on any failure. */
export async function writeHtmlFile(src: ExportSource, page: ExportFacilities = pageFacilities): Promise<boolean> {
  const result = src.state.renderResult;
  if (!result) return false;
  const info = documentInfo(src);
  const input = {
    fileName: fileNameOf(src),
    title: info.title,
    documentLang: info.lang,
    html: result.html,
    article: src.article,
    theme: src.state.theme ?? "light",
    allowRemoteImages: src.state.allowRemoteImages ?? false,
    lang: src.state.lang,
  };
  return saveHtmlFile(channelOf(src, page), input, page.html);
}

/**
 * Saves the article (the render result in the source view) as one self-contained HTML file;
 * nothing without a render result.
 */
export async function exportHtml(src: ExportSource, page: ExportFacilities = pageFacilities): Promise<void> {
  try {
    if (await writeHtmlFile(src, page)) reportExported(src);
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
    src.setStatus(message("copied_rich"));
  } catch (e) {
    // The status keeps its text: a refused clipboard is not reported.
    console.warn("[QUEX] rich copy failed", e);
  }
}

/** The export copy of the content: every diagram drawn, in the light look. */
function lightCopy(content: HTMLElement, src: ExportSource, page: ExportFacilities): Promise<HTMLElement> {
  return exportCopy(content, {
    theme: src.state.theme ?? "light",
    allowRemoteImages: src.state.allowRemoteImages ?? false,
    lang: src.state.lang,
    drawLight: page.html.drawLight,
  });
}

/** The copy a PDF prints: the export copy, at the reader's font scale. */
async function printCopy(content: HTMLElement, src: ExportSource, page: ExportFacilities): Promise<HTMLElement> {
  const copy = await lightCopy(content, src, page);
  copy.style.fontSize = content.style.fontSize;
  return copy;
}

/** Prints the article to a PDF; false when the dialog was cancelled. Rejects on any failure. */
export async function writePdfFile(
  src: ExportSource,
  article: HTMLElement,
  page: ExportFacilities = pageFacilities,
): Promise<boolean> {
  const printed = await page.printToPdf(article, {
    channel: { ...channelOf(src, page), shell: src.shell },
    fileName: `${exportBaseName(fileNameOf(src))}.pdf`,
    info: documentInfo(src),
    copy: (content) => printCopy(content, src, page),
  });
  if (!printed) return false;
  console.info(`[QUEX] PDF written: ${printed.pages} pages, ${printed.bookmarks} bookmarks, ${printed.links} links`);
  return true;
}

/**
 * Writes the article as a Word file, from its export copy: diagrams the screen has not drawn yet
 * (far below the part read so far) are pictured drawn, not as their waiting boxes, and blocked
 * remote images are links to them. False when the dialog was cancelled. Rejects on any failure.
 */
export async function writeWordFile(
  src: ExportSource,
  article: HTMLElement,
  page: ExportFacilities = pageFacilities,
): Promise<boolean> {
  const channel = channelOf(src, page);
  const save: SaveBytes = (name, bytes) => saveBytes(channel, name, bytes);
  const copy = await lightCopy(article, src, page);
  if (!src.state.allowRemoteImages) linkRemoteImages(copy, src.state.renderResult?.html ?? "");
  return page.convertToDocx(copy, exportBaseName(fileNameOf(src)), save, documentInfo(src));
}

/**
 * One export of the article to a file: reports it once `make` has written one (not when its
 * dialog was cancelled); `failed` answers any failure. Nothing without an article.
 */
async function runFileExport(
  src: ExportSource,
  make: (article: HTMLElement) => Promise<boolean>,
  failed: (error: unknown) => void,
): Promise<void> {
  const article = src.article;
  if (!article) return;
  try {
    if (await make(article)) reportExported(src);
  } catch (e) {
    failed(e);
  }
}

/** The PDF export; any failure opens the print dialog instead, leaving the status alone. */
export function exportPdf(src: ExportSource, page: ExportFacilities = pageFacilities): Promise<void> {
  return runFileExport(
    src,
    (article) => writePdfFile(src, article, page),
    (e) => {
      console.error("[QUEX] PDF export failed, opening the print dialog", e);
      page.print();
    },
  );
}

/** The Word export; a failure shows `openFail`, the only failure text the viewer has. */
export function exportWord(src: ExportSource, page: ExportFacilities = pageFacilities): Promise<void> {
  return runFileExport(
    src,
    (article) => writeWordFile(src, article, page),
    (e) => {
      console.error("[QUEX] Word export failed", e);
      src.setStatus(message("openFail"));
    },
  );
}

/**
 * Prints the article on paper: the system's print dialog on the PDF's print layout, or the
 * browser's printing outside the shell. Resolves when printing is over or was cancelled.
 */
export async function printArticle(src: ExportSource, page: ExportFacilities = pageFacilities): Promise<void> {
  const article = src.article;
  if (!article) return;
  if (src.shell.isDesktop === false) return page.print();
  try {
    const { withPrintLayout } = await import("./pdf/printToPdf");
    await withPrintLayout(
      article,
      (content) => printCopy(content, src, page),
      () => src.shell.invoke("print_document", {}),
    );
  } catch (e) {
    console.error("[QUEX] printing failed", e);
  }
}
