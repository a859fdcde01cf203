// What the controls, the scroll listener and the lightbox do to the viewer state.
import type { Lang } from "../i18n";
import type { ViewerSession } from "./flows";
import { isProgressPane, paneProgress, readingPane, scrollTargetOf } from "./scroll";
import {
  displayedText,
  fontStepDown,
  fontStepUp,
  nextViewMode,
  otherTheme,
  removeRecent,
  type RecentEntry,
  type SidebarTab,
  type ViewMode,
} from "./state";

// The text reflows with the font size: the passage being read stays the first one visible.
function setFontScale(viewer: ViewerSession, next: (scale: number) => number): void {
  viewer.place.aroundReflow(() => viewer.store.set((s) => ({ fontScale: next(s.fontScale) })));
}

/** One font step bigger. */
export function fontBigger(viewer: ViewerSession): void {
  setFontScale(viewer, fontStepUp);
}

/** One font step smaller. */
export function fontSmaller(viewer: ViewerSession): void {
  setFontScale(viewer, fontStepDown);
}

/** Back to the default font scale. */
export function fontReset(viewer: ViewerSession): void {
  setFontScale(viewer, () => 1);
}

/** Switches between the dark and the light theme. */
export function toggleTheme(viewer: ViewerSession): void {
  viewer.store.set((s) => ({ theme: otherTheme(s.theme) }));
}

/** Moves the view mode on: rendered → source → split → rendered. */
export function cycleViewMode(viewer: ViewerSession): void {
  setViewMode(viewer, nextViewMode(viewer.store.get().viewMode));
}

/** The view selector. The reader's place goes along to the new view. */
export function setViewMode(viewer: ViewerSession, viewMode: ViewMode): void {
  const state = viewer.store.get();
  viewer.place.beforeViewChange(state.viewMode, viewMode, displayedText(state));
  viewer.store.set({ viewMode });
}

/** The language menu. */
export function setLang(viewer: ViewerSession, lang: Lang): void {
  viewer.store.set({ lang });
}

/** The search box: every edit. */
export function setSearchText(viewer: ViewerSession, searchText: string): void {
  viewer.store.set({ searchText });
}

/** The search's letter-case toggle. */
export function setSearchCase(viewer: ViewerSession, searchCase: boolean): void {
  viewer.store.set({ searchCase });
}

/** The search's whole-word toggle. */
export function setSearchWord(viewer: ViewerSession, searchWord: boolean): void {
  viewer.store.set({ searchWord });
}

/** The remote-images check box. */
export function setAllowRemoteImages(viewer: ViewerSession, allowRemoteImages: boolean): void {
  viewer.store.set({ allowRemoteImages });
}

/** A click on the front-matter panel heading. */
export function toggleFrontMatter(viewer: ViewerSession): void {
  viewer.store.set((s) => ({ frontMatterOpen: !s.frontMatterOpen }));
}

/** The Remove button of a recent entry (the list is stored at once by the start-up subscription). */
export function removeRecentEntry(viewer: ViewerSession, entry: RecentEntry): void {
  viewer.store.set((s) => ({ recent: removeRecent(s.recent, entry) }));
}

/** Shows an image enlarged, its alt text as the caption. */
export function openLightbox(viewer: ViewerSession, src: string, alt = ""): void {
  viewer.store.set({ lightboxSrc: src, lightboxAlt: alt });
}

/** Closes the enlarged image (a click on the overlay, Escape). */
export function closeLightbox(viewer: ViewerSession): void {
  viewer.store.set({ lightboxSrc: null });
}

/** How long an outline jump may take to arrive before ordinary scroll tracking takes over again. */
export const JUMP_HOLD_MS = 1500;

/**
 * An outline click: scrolls the heading smoothly to the top of the pane and makes its entry the
 * active one at once. While the scroll is under way, and where it ends (also at the end of the
 * document, where the heading cannot reach the top), the clicked entry stays the active one.
 */
export function jumpToHeading(viewer: ViewerSession, id: string): void {
  const top = scrollTargetOf(id);
  if (!viewer.place.jumpTo(id, true)) return;
  viewer.headingJump = top === null ? null : { id, top, until: performance.now() + JUMP_HOLD_MS };
  viewer.store.set({ activeHeadingId: id });
}

// The heading an outline jump under way names, or null once it arrived, timed out or there is none.
function jumpHeading(viewer: ViewerSession): string | null {
  const jump = viewer.headingJump;
  if (jump === null) return null;
  const pane = readingPane();
  if (performance.now() > jump.until || pane === null) {
    viewer.headingJump = null;
    return null;
  }
  if (Math.abs(pane.scrollTop - jump.top) <= 1) viewer.headingJump = null;
  return jump.id;
}

/**
 * After a scroll: a reading pane moves the progress, and any scroll moves the active outline entry
 * to the heading at the top (kept when there is none), or to the clicked one while an outline
 * jump is under way.
 */
export function trackScroll(viewer: ViewerSession, event: Event): void {
  const target = event.target;
  const patch: { scrollProgress?: number; activeHeadingId?: string } = {};
  if (target instanceof Element) {
    const progress = paneProgress(target);
    if (progress !== null) patch.scrollProgress = progress;
  }
  const article = document.querySelector<HTMLElement>(".qx-content");
  const id = jumpHeading(viewer) ?? (article ? viewer.headings.activeId(article) : null);
  if (id !== null) patch.activeHeadingId = id;
  viewer.store.set(patch);
}

/**
 * The window's capture-phase scroll listener and its stop: the scrolls of a frame are tracked
 * once, at its start, so a key press or a wheel notch costs one update whatever the document.
 */
export function scrollTracker(viewer: ViewerSession): { onScroll: (event: Event) => void; stop: () => void } {
  let frame: number | null = null;
  // The frame's last scroll of a reading pane, else its last scroll; nothing is measured until the frame starts.
  let last: Event | null = null;
  const update = () => {
    frame = null;
    const event = last;
    last = null;
    if (event) trackScroll(viewer, event);
  };
  const ofPane = (event: Event) => event.target instanceof Element && isProgressPane(event.target);
  return {
    onScroll: (event) => {
      if (last === null || ofPane(event) || !ofPane(last)) last = event;
      frame ??= requestAnimationFrame(update);
    },
    stop: () => {
      if (frame !== null) cancelAnimationFrame(frame);
      frame = null;
    },
  };
}

/** A click on a side-bar tab of folder mode. */
export function setSidebarTab(viewer: ViewerSession, tab: SidebarTab): void {
  viewer.store.set({ sidebarTab: tab });
}
