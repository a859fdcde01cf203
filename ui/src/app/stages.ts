// The hooks the viewer calls into the enhancement, search and export code, and the page's own set of them.
import { copyAsRichText, exportToHtml, runPdfExport, runWordExport } from "../export";
import type { MarkdownFile, ShellClient } from "../shell";
import { enhanceContent } from "../render/enhance";
import { handleContentClick, pageLinkServices } from "../render/links";
import { prepareContent } from "../render/remoteContent";
import { afterNextFrame } from "../render/pause";
import { findHitLines, highlightHitsNearFirst, scrollToHit, type HighlightPace } from "../render/search";
import { wording, type Lang, type Message } from "../i18n";
import type { Theme, ViewerState } from "./state";

/** What one enhancement run reads from the viewer, and how it reaches back. */
export interface EnhanceOptions {
  allowRemoteImages: boolean;
  theme: Theme;
  lang: Lang;
  /** Shows an image enlarged (sets `lightboxSrc`). */
  openLightbox(src: string): void;
  /** False once a newer insertion has replaced the article's content; the run must stop then. */
  isCurrent(): boolean;
}

/** What an export action gets from the viewer. */
export interface ExportContext {
  state: ViewerState;
  article: HTMLElement | null;
  /** The viewer's bridge client, which the exports save through. */
  shell: ShellClient;
  setStatus(status: Message): void;
}

/** The work that follows an insertion, the search and the exports. */
export interface ViewerStages {
  /** Parses rendered HTML away from the page, holding back what would fetch before the enhancement. */
  prepareContent(html: string, allowRemoteImages: boolean, lang: Lang): DocumentFragment;
  enhanceContent(article: HTMLElement, path: string, options: EnhanceOptions): Promise<void>;
  /**
   * Replaces the article's hit marks by those of `text` (only clears for a blank one); may go on
   * in slices, and then resolves true when done, false when `isCurrent` turned false first.
   */
  highlightHits(article: HTMLElement, text: string, isCurrent: () => boolean): Promise<boolean> | void;
  findHitLines(searchText: string, doc: MarkdownFile | null): number[];
  scrollToHit(k: number): void;
  /** `follow` takes links to local paths (with whether they go to a new window). */
  handleContentClick(event: MouseEvent, lang: Lang, follow: (href: string, newWindow: boolean) => void): void;
  copyAsRichText(ctx: ExportContext): Promise<void> | void;
  exportToHtml(ctx: ExportContext): Promise<void> | void;
  runWordExport(ctx: ExportContext): Promise<void> | void;
  runPdfExport(ctx: ExportContext): Promise<void> | void;
}

// Each mark taken out or put in costs the next frame about as much as finding it costs the
// script, whether the block is on screen or not: a slice ends at whichever limit comes first,
// and the next one starts after a painted frame, so the window answers while a long document
// is marked.
const HIGHLIGHT_SLICE_MS = 12;
const HIGHLIGHT_SLICE_MARKS = 400;

/** The pace of the page's highlighting: slices bounded in time and marks, each after a frame. */
function highlightPace(isCurrent: () => boolean): HighlightPace {
  let since = performance.now();
  let marks = 0;
  return {
    isCurrent,
    pause: async (changed) => {
      marks += changed;
      if (performance.now() - since < HIGHLIGHT_SLICE_MS && marks < HIGHLIGHT_SLICE_MARKS) return;
      await afterNextFrame();
      since = performance.now();
      marks = 0;
    },
  };
}

/** The page's stages: the rendering side's enhancement, search and link handling, and the exports. */
export const defaultStages: ViewerStages = {
  prepareContent: (html, allowRemoteImages, lang) =>
    prepareContent(html, { allowRemoteImages, baseUrl: document.baseURI }, document, wording(lang)),
  enhanceContent: (article, path, options) => enhanceContent(article, path, options),
  highlightHits: (article, text, isCurrent) => highlightHitsNearFirst(article, text, highlightPace(isCurrent)),
  findHitLines: (searchText, doc) => findHitLines(searchText, doc),
  scrollToHit: (k) => scrollToHit(k),
  handleContentClick: (event, lang, follow) =>
    handleContentClick(event, wording(lang), { ...pageLinkServices, followLocal: follow }),
  copyAsRichText: (ctx) => copyAsRichText(ctx),
  exportToHtml: (ctx) => exportToHtml(ctx),
  runWordExport: (ctx) => runWordExport(ctx),
  runPdfExport: (ctx) => runPdfExport(ctx),
};
