// The services the viewer calls for what follows an insertion, the search, the links and the
// exports, and the page's own set of them.
import { copyAsRichText, exportHtml, exportPdf, exportWord, type ExportSource } from "../export";
import type { AssetData, ShellClient } from "../shell";
import {
  enhanceContent,
  enhanceFirstScreen,
  pageEnhanceServices,
  type EnhanceServices,
  type EnhanceSettings,
} from "../enhance/enhance";
import { handleContentClick, pageLinkServices } from "../enhance/links";
import { nameFootnotes } from "../enhance/footnoteLabel";
import { prepareContent } from "../enhance/remoteContent";
import { afterNextFrame } from "../render/pause";
import { highlightHitsNearFirst, scrollToHit, type HighlightPace, type SearchQuery } from "../enhance/search";
import { wording, type Lang } from "../i18n";

export type { EnhanceSettings } from "../enhance/enhance";
export type { ExportSource } from "../export";

/** The work that follows an insertion, the search, the links and the exports. */
export interface ViewerServices {
  /** Parses rendered HTML away from the page, holding back what would fetch before the enhancement. */
  prepareContent(html: string, allowRemoteImages: boolean, lang: Lang): DocumentFragment;
  enhanceContent(article: HTMLElement, path: string, options: EnhanceSettings): Promise<void>;
  /** The images and controls of a first screen shown ahead of the whole render. */
  enhanceFirstScreen(article: HTMLElement, path: string, options: EnhanceSettings): Promise<void>;
  /**
   * Replaces the pane's hit marks by those of `query` (only clears for a blank one); may go on
   * in slices, and then resolves true when done, false when `isCurrent` turned false first.
   */
  highlightHits(pane: HTMLElement, query: SearchQuery, isCurrent: () => boolean): Promise<boolean> | void;
  /** Scrolls the k-th hit mark of `pane` into the middle of its view. */
  scrollToHit(k: number, pane: ParentNode): void;
  /** `follow` takes links to local paths (with whether they go to a new window). */
  handleContentClick(event: MouseEvent, lang: Lang, follow: (href: string, newWindow: boolean) => void): void;
  copyAsRichText(ctx: ExportSource): Promise<void> | void;
  exportHtml(ctx: ExportSource): Promise<void> | void;
  exportWord(ctx: ExportSource): Promise<void> | void;
  exportPdf(ctx: ExportSource): Promise<void> | void;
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

/**
 * Services for a first screen and for the whole render after it: each image the first screen read
 * is handed once to the whole render's enhancement, which would otherwise show it missing until
 * it had read it again. Only the latest document's images are kept.
 */
function handingOnImages(services: EnhanceServices): { first: EnhanceServices; whole: EnhanceServices } {
  const kept = new Map<string, Promise<AssetData>>();
  let keptFor: string | null = null;
  const keyOf = (relPath: string, folderRoot: string | null) => JSON.stringify([relPath, folderRoot]);
  const forDocument = (mdPath: string) => {
    if (keptFor !== mdPath) kept.clear();
    keptFor = mdPath;
  };
  const first: EnhanceServices = {
    ...services,
    readAsset: (mdPath, relPath, folderRoot) => {
      forDocument(mdPath);
      const reading = services.readAsset(mdPath, relPath, folderRoot);
      kept.set(keyOf(relPath, folderRoot), reading);
      return reading;
    },
  };
  const whole: EnhanceServices = {
    ...services,
    readAsset: (mdPath, relPath, folderRoot) => {
      forDocument(mdPath);
      const key = keyOf(relPath, folderRoot);
      const known = kept.get(key);
      kept.delete(key);
      return known ?? services.readAsset(mdPath, relPath, folderRoot);
    },
  };
  return { first, whole };
}

/**
 * The page's own services over the viewer's bridge client `shell`: the rendering side's
 * enhancement, search and link handling, and the exports.
 */
export function viewerServices(shell: Pick<ShellClient, "invoke">): ViewerServices {
  const enhancing = handingOnImages(pageEnhanceServices(shell));
  return {
    prepareContent: (html, allowRemoteImages, lang) => {
      const words = wording(lang);
      const fragment = prepareContent(html, { allowRemoteImages, baseUrl: document.baseURI }, document, words);
      nameFootnotes(fragment, words.text("footnotes"));
      return fragment;
    },
    enhanceContent: (article, path, settings) => enhanceContent(article, path, settings, enhancing.whole),
    enhanceFirstScreen: (article, path, settings) => enhanceFirstScreen(article, path, settings, enhancing.first),
    highlightHits: (pane, query, isCurrent) => highlightHitsNearFirst(pane, query, highlightPace(isCurrent)),
    scrollToHit,
    handleContentClick: (event, lang, follow) =>
      handleContentClick(event, wording(lang), pageLinkServices(shell, follow)),
    copyAsRichText,
    exportHtml,
    exportWord,
    exportPdf,
  };
}
