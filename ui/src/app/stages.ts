// The hooks the viewer calls into the enhancement, search and export code, with their present defaults.
import type { MarkdownFile } from "../shell";
import type { Lang } from "./i18n";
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
  setStatus(text: string): void;
}

/** The work that follows an insertion, the search and the exports. */
export interface ViewerStages {
  enhanceContent(article: HTMLElement, path: string, options: EnhanceOptions): Promise<void>;
  highlightHits(article: HTMLElement, text: string): void;
  findHitLines(searchText: string, doc: MarkdownFile | null): number[];
  scrollToHit(k: number): void;
  handleContentClick(event: MouseEvent): void;
  copyAsRichText(ctx: ExportContext): Promise<void> | void;
  exportToHtml(ctx: ExportContext): Promise<void> | void;
  runWordExport(ctx: ExportContext): Promise<void> | void;
  runPdfExport(ctx: ExportContext): Promise<void> | void;
}

/**
 * Refuses every link click inside the article: the web view must never navigate away from the
 * page. The link gate (confirmation, in-page scrolling) replaces this.
 */
export function cancelLinkClicks(event: MouseEvent): void {
  const target = event.target;
  if (target instanceof Element && target.closest("a")) event.preventDefault();
}

/**
 * The stages as they stand: enhancement, highlighting, the hit search and the exports are not
 * built yet, so they do nothing (the results list stays empty) while link clicks are cancelled.
 */
export const defaultStages: ViewerStages = {
  enhanceContent: () => Promise.resolve(),
  highlightHits: () => {},
  findHitLines: () => [],
  scrollToHit: () => {},
  handleContentClick: cancelLinkClicks,
  copyAsRichText: () => {},
  exportToHtml: () => {},
  runWordExport: () => {},
  runPdfExport: () => {},
};
