// The PDF: the web view's print engine prints a clean copy of the content (vector text, the
// print rules of the stylesheet), and the host adds the outline, links and document properties.
import type { PdfPrinted, ShellClient } from "../../shell";
import { choosePath, type OutputChannel } from "../channel";
import { rendererIdle } from "../../render";
import { collectPdfContent } from "./marks";

/** The class of the root element while a PDF is printed: the print rules then show only the copy. */
export const PRINTING_CLASS = "qx-printing";
/** The class of the element holding the copy that is printed. */
export const PRINT_ROOT_CLASS = "qx-print-root";
/** Height of an A4 page's printable area in CSS pixels (297 mm less two 15 mm margins). */
export const PRINT_PAGE_HEIGHT = 1009;
/** Width of an A4 page's printable area in CSS pixels (210 mm less two 15 mm margins). */
export const PRINT_PAGE_WIDTH = 680;
/** Blocks up to this share of a page are kept whole; longer ones may run over a page break. */
export const KEEP_WHOLE_SHARE = 0.5;

/** The printed file's document properties. */
export interface PdfInfo {
  title: string;
  author: string;
  /** The document's language tag, "" when not known. */
  lang: string;
}

/** What one PDF export needs besides the content. */
export interface PdfExport {
  channel: OutputChannel & { shell: Pick<ShellClient, "invoke"> & Partial<Pick<ShellClient, "isDesktop">> };
  fileName: string;
  info: PdfInfo;
  /** The copy to print: the content as the reader sees it, in the light look, without controls. */
  copy(content: HTMLElement): Promise<HTMLElement>;
}

/** Thrown outside the desktop shell, where there is no print engine to write a file. */
export class NoPrintEngine extends Error {}

// Blocks that may run over a page break but should not when they are short.
const SPLITTABLE = ".code-block, .table-wrap, .callout, blockquote, pre, ul, ol, details";

/**
 * Marks the short splittable blocks of `copy` to be kept whole on one page. Heights are read
 * from the live content, which is laid out already: the copy is never laid out on screen, and
 * at the printed width a block is about as tall.
 */
export function keepShortBlocksWhole(live: HTMLElement, copy: HTMLElement, pageHeight = PRINT_PAGE_HEIGHT): void {
  // Diagrams may be drawn again for the copy (a failure block holds a pre): they are left out.
  const blocks = (root: HTMLElement) =>
    Array.from(root.querySelectorAll<HTMLElement>(SPLITTABLE)).filter((el) => !el.closest(".mermaid-block"));
  const shown = blocks(live);
  const copied = blocks(copy);
  // The copy mirrors the content; if it does not, nothing is marked rather than the wrong blocks.
  if (shown.length !== copied.length) return;
  shown.forEach((el, i) => {
    if (el.getBoundingClientRect().height <= KEEP_WHOLE_SHARE * pageHeight) copied[i].classList.add("qx-keep");
  });
}

/** The class of the block that keeps a heading on the page of what follows it. */
export const KEEP_WITH_NEXT_CLASS = "qx-keep-with-next";

const HEADINGS = "h1, h2, h3, h4, h5, h6";
// Blocks that are never broken: one after a heading goes with it onto the next page if it must.
const UNBROKEN = ".qx-keep, .mermaid-block, .math-block, figure";

/**
 * Holds each run of headings in `copy` in one block that is not broken over pages and reserves
 * a few lines below it (the print rules give it a bottom padding the next block overlaps): this
 * print engine does not honour `break-after: avoid`, and a heading would otherwise end a page.
 * A block after the run that is never broken (a short table, a diagram) joins the run.
 * Run after `keepShortBlocksWhole`.
 */
export function keepHeadingsWithNext(copy: HTMLElement): void {
  for (const first of Array.from(copy.querySelectorAll<HTMLElement>(HEADINGS))) {
    if (first.parentElement?.classList.contains(KEEP_WITH_NEXT_CLASS)) continue;
    const run: Element[] = [first];
    let next = first.nextElementSibling;
    while (next && next.matches(HEADINGS)) {
      run.push(next);
      next = next.nextElementSibling;
    }
    if (next?.matches(UNBROKEN)) run.push(next);
    const keep = document.createElement("div");
    keep.className = KEEP_WITH_NEXT_CLASS;
    first.before(keep);
    keep.append(...run);
  }
}

/** The class of a table cell that holds a word too long to keep whole. */
export const LONG_WORD_CLASS = "qx-long-words";
/** A word of at least this many characters may break anywhere in a table cell. */
export const LONG_WORD = 24;

/**
 * Marks the cells of `copy` that hold a word of `LONG_WORD` characters or more (an address, a
 * path), which may then break anywhere: cells otherwise break between words only, and a table
 * sized to keep such a word whole would run past the page's edge.
 */
export function letLongWordsBreak(copy: HTMLElement): void {
  const long = new RegExp(`\\S{${LONG_WORD},}`, "u");
  for (const cell of Array.from(copy.querySelectorAll<HTMLElement>("td, th"))) {
    if (long.test(cell.textContent ?? "")) cell.classList.add(LONG_WORD_CLASS);
  }
}

/**
 * Shrinks display formulas wider than the printed line to fit it: a formula cannot wrap, and
 * what runs past the margin would be cut. Widths come from the live content, as the copy is
 * never laid out on screen.
 */
export function fitWideFormulas(live: HTMLElement, copy: HTMLElement, pageWidth = PRINT_PAGE_WIDTH): void {
  // The block round a display formula is what scrolls on screen: its scroll width is the formula's.
  const shown = Array.from(live.querySelectorAll<HTMLElement>(".math-block"));
  const copied = Array.from(copy.querySelectorAll<HTMLElement>(".math-block"));
  if (shown.length !== copied.length) return;
  const liveWidth = live.clientWidth;
  shown.forEach((el, i) => {
    // Indents (a list, a quote) take their share of the line on paper too.
    const line = pageWidth - Math.max(0, liveWidth - el.clientWidth);
    const natural = el.scrollWidth;
    if (natural > line && line > 0) copied[i].style.zoom = String(Math.max(0.3, line / natural));
  });
}

/** Waits until the copy's images are decoded and the page's fonts loaded, so nothing prints half-drawn. */
async function settled(root: HTMLElement): Promise<void> {
  const images = Array.from(root.querySelectorAll("img"), (img) => {
    img.loading = "eager";
    return img.decode().catch(() => undefined);
  });
  await Promise.all(images);
  // Not every document model has a font set (jsdom has none).
  await document.fonts?.ready;
}

/**
 * Lays `content` out as it prints — a copy made by `copy`, short blocks kept whole, wide formulas
 * fitted, only the copy shown — runs `print` on it once it is drawn, and gives the screen back.
 */
export async function withPrintLayout<T>(
  content: HTMLElement,
  copy: (content: HTMLElement) => Promise<HTMLElement>,
  print: (root: HTMLElement) => Promise<T>,
): Promise<T> {
  const root = document.createElement("div");
  root.className = PRINT_ROOT_CLASS;
  const copied = await copy(content);
  keepShortBlocksWhole(content, copied);
  fitWideFormulas(content, copied);
  keepHeadingsWithNext(copied);
  letLongWordsBreak(copied);
  root.append(copied);
  document.body.append(root);
  document.documentElement.classList.add(PRINTING_CLASS);
  try {
    await settled(root);
    // The print engine hangs the page while the parser's worker is alive.
    await rendererIdle();
    return await print(root);
  } finally {
    document.documentElement.classList.remove(PRINTING_CLASS);
    root.remove();
  }
}

/**
 * Prints `content` to a PDF at the path the save dialog gives (or the one given already).
 * Resolves false when the dialog was cancelled, the printed facts otherwise; rejects when
 * printing or finishing fails, and with `NoPrintEngine` outside the shell.
 */
export async function printToPdf(content: HTMLElement, job: PdfExport): Promise<PdfPrinted | false> {
  if (job.channel.shell.isDesktop === false) throw new NoPrintEngine("the print engine is only in the desktop shell");
  const path = await choosePath(job.channel, job.fileName);
  if (path === null) return false;
  return withPrintLayout(content, job.copy, (root) => {
    const { marks, text } = collectPdfContent(root);
    return job.channel.shell.invoke("print_pdf", {
      path,
      title: job.info.title,
      author: job.info.author,
      lang: job.info.lang,
      marks,
      text,
    });
  });
}
