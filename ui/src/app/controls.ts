// What the controls, the scroll listener and the lightbox do to the viewer state.
import type { Lang } from "./i18n";
import type { Viewer } from "./flows";
import { headingNearTop, paneProgress } from "./scroll";
import { fontStepDown, fontStepUp, nextViewMode, otherTheme, removeRecent, type ViewMode } from "./state";

/** One font step bigger. */
export function fontBigger(viewer: Viewer): void {
  viewer.store.set((s) => ({ fontScale: fontStepUp(s.fontScale) }));
}

/** One font step smaller. */
export function fontSmaller(viewer: Viewer): void {
  viewer.store.set((s) => ({ fontScale: fontStepDown(s.fontScale) }));
}

/** Back to the default font scale. */
export function fontReset(viewer: Viewer): void {
  viewer.store.set({ fontScale: 1 });
}

/** Switches between the dark and the light theme. */
export function toggleTheme(viewer: Viewer): void {
  viewer.store.set((s) => ({ theme: otherTheme(s.theme) }));
}

/** Moves the view mode on: rendered → source → split → rendered. */
export function cycleViewMode(viewer: Viewer): void {
  viewer.store.set((s) => ({ viewMode: nextViewMode(s.viewMode) }));
}

/** The view selector. */
export function setViewMode(viewer: Viewer, viewMode: ViewMode): void {
  viewer.store.set({ viewMode });
}

/** The language menu. */
export function setLang(viewer: Viewer, lang: Lang): void {
  viewer.store.set({ lang });
}

/** The search box: every edit. */
export function setSearchText(viewer: Viewer, searchText: string): void {
  viewer.store.set({ searchText });
}

/** The remote-images check box. */
export function setAllowRemoteImages(viewer: Viewer, allowRemoteImages: boolean): void {
  viewer.store.set({ allowRemoteImages });
}

/** A click on the front-matter panel heading. */
export function toggleFrontMatter(viewer: Viewer): void {
  viewer.store.set((s) => ({ frontMatterOpen: !s.frontMatterOpen }));
}

/** The Remove button of a recent entry (the list is stored at once by the start-up subscription). */
export function removeRecentFile(viewer: Viewer, path: string): void {
  viewer.store.set((s) => ({ recentFiles: removeRecent(s.recentFiles, path) }));
}

/** Shows an image enlarged. */
export function openLightbox(viewer: Viewer, src: string): void {
  viewer.store.set({ lightboxSrc: src });
}

/** Closes the enlarged image (a click on the overlay, Escape). */
export function closeLightbox(viewer: Viewer): void {
  viewer.store.set({ lightboxSrc: null });
}

/**
 * The window's capture-phase scroll listener: a reading pane moves the progress, and any scroll
 * moves the active outline entry to the heading at the top (kept when there is none).
 */
export function trackScroll(viewer: Viewer, event: Event): void {
  const target = event.target;
  const patch: { scrollProgress?: number; activeHeadingId?: string } = {};
  if (target instanceof Element) {
    const progress = paneProgress(target);
    if (progress !== null) patch.scrollProgress = progress;
  }
  const id = headingNearTop();
  if (id !== null) patch.activeHeadingId = id;
  viewer.store.set(patch);
}
