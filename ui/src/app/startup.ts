// Creates the viewer, keeps derived state in step, and runs the start-up sequence of the page.
import {
  handleDragDrop,
  noteReadingPlace,
  pollPendingOpen,
  previewPaste,
  reloadFromDisk,
  renderText,
  type ViewerSession,
  type ViewerDeps,
} from "./flows";
import { frontMatterTitle, windowTitle } from "./format";
import { pageStorage } from "../pageText";
import { detectLanguage, rememberLanguage } from "../i18n";
import { applyLatinFonts } from "./latinFonts";
import { takeExportJob } from "./exportJob";
import { handleShortcut } from "./keyboard";
import { scrollTracker } from "./controls";
import { HeadingIndex } from "./headingIndex";
import { ReadingPlaces } from "./readingPlaces";
import { PlaceKeeper } from "./scroll";
import { STORAGE_KEYS, initialViewerState, readItem, startTheme, storedRecent, type ViewerState } from "./state";
import { openPath, refreshFolder } from "./folders";
import { HITS_PENDING, searchChanged } from "./searching";
import { createStore } from "./store";
import { History } from "./history";
import { goBack, goForward } from "./following";

declare global {
  interface Window {
    /** Automation hook: shows the given text as pasted Markdown. */
    __quexTestImport?: (text: string) => void;
  }
}

/** How long the reading pane rests before the reader's place is noted. */
export const PLACE_NOTE_MS = 1500;

function storeItem(key: string, value: string): void {
  try {
    pageStorage()?.setItem(key, value);
  } catch {
    // A full or denied storage only loses the setting across restarts.
  }
}

function prefersDark(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-color-scheme: dark)").matches;
}

/**
 * Makes a viewer with its start state and its standing reactions: a new document record is
 * rendered, and the hit count waits for new marks when the search or the shown text changes.
 */
export function createViewer(deps: ViewerDeps, initial?: ViewerState): ViewerSession {
  const state = initial ?? {
    ...initialViewerState({ storage: pageStorage(), prefersDark: prefersDark(), lang: detectLanguage() }),
    starting: deps.shell.startsWithDocument === true,
  };
  const viewer: ViewerSession = {
    store: createStore(state),
    deps,
    pendingRender: null,
    pendingOpen: null,
    statusNotice: null,
    place: new PlaceKeeper(),
    history: new History(),
    readingPlaces: new ReadingPlaces(pageStorage()),
    headingJump: null,
    headings: new HeadingIndex(),
  };
  viewer.store.subscribe((s, prev) => {
    if (searchChanged(s, prev)) viewer.store.set(HITS_PENDING);
    if (s.doc !== prev.doc && s.doc !== null) {
      const render = renderText(viewer, s.doc.content);
      viewer.pendingRender = render;
      void render.finally(() => {
        if (viewer.pendingRender === render) viewer.pendingRender = null;
      });
    }
  });
  return viewer;
}

function showTheme(theme: string): void {
  document.documentElement.setAttribute("data-theme", theme);
}

/**
 * Until the reader chooses a theme, the theme follows the desktop's (WebKitGTK reports GTK's dark
 * theme or dark preference as the page's colour scheme); only the reader's own choice is stored.
 * Returns the teardown.
 */
function followDesktopTheme(viewer: ViewerSession): () => void {
  let fromDesktop = false;
  const unsubscribe = viewer.store.subscribe((next, prev) => {
    if (next.theme === prev.theme) return;
    showTheme(next.theme);
    if (!fromDesktop) storeItem(STORAGE_KEYS.theme, next.theme);
  });
  if (typeof window.matchMedia !== "function") return unsubscribe;
  const query = window.matchMedia("(prefers-color-scheme: dark)");
  const onDesktopChange = () => {
    // A stored choice wins, as at start.
    fromDesktop = true;
    viewer.store.set({ theme: startTheme(readItem(pageStorage(), STORAGE_KEYS.theme), query.matches) });
    fromDesktop = false;
  };
  query.addEventListener("change", onDesktopChange);
  return () => {
    query.removeEventListener("change", onDesktopChange);
    unsubscribe();
  };
}

function titleOf(s: Pick<ViewerState, "doc" | "folder" | "renderResult">): string {
  // The render belongs to the shown document: an open clears the previous document's.
  const named = s.doc ? frontMatterTitle(s.renderResult?.frontMatter.data) : null;
  return windowTitle(s.doc, s.folder?.root ?? null, named);
}

function applyTitle(viewer: ViewerSession, title: string): void {
  document.title = title;
  if (!viewer.deps.shell.isDesktop) return;
  viewer.deps.shell.invoke("set_title", { title }).catch((e: unknown) => {
    // The page title still shows it; the native title is a nicety.
    console.warn("[QUEX] set_title failed:", e);
  });
}

// In a plain browser a file dropped on the page would replace it; the shell delivers file drops
// itself. Dragged text (into the paste area) keeps its default.
function refuseBrowserDrop(event: DragEvent): void {
  if (event.dataTransfer?.types.includes("Files")) event.preventDefault();
}

/**
 * Runs the start-up sequence: theme, language, automation hook, font scale, title, the scroll and
 * key listeners and, inside the shell, the change and drop subscriptions and the pending-open
 * polling. Settings are written again on every change. Returns the teardown.
 */
export function startViewer(viewer: ViewerSession): () => void {
  const { store, deps } = viewer;
  const s = store.get();
  const cleanups: (() => void)[] = [];

  showTheme(s.theme);
  cleanups.push(followDesktopTheme(viewer));
  applyLatinFonts();
  rememberLanguage(s.lang);
  window.__quexTestImport = (text: unknown) => {
    if (typeof text !== "string") {
      console.warn("[QUEX] __quexTestImport expects a text");
      return;
    }
    void previewPaste(viewer, text);
  };
  cleanups.push(() => delete window.__quexTestImport);
  storeItem(STORAGE_KEYS.fontScale, String(s.fontScale));
  applyTitle(viewer, titleOf(s));

  cleanups.push(
    store.subscribe((next, prev) => {
      if (next.lang !== prev.lang) rememberLanguage(next.lang);
      if (next.fontScale !== prev.fontScale) storeItem(STORAGE_KEYS.fontScale, String(next.fontScale));
      if (next.recent !== prev.recent) storeItem(STORAGE_KEYS.recent, storedRecent(next.recent));
      const changed =
        next.doc !== prev.doc || next.folder?.root !== prev.folder?.root || next.renderResult !== prev.renderResult;
      if (changed && titleOf(next) !== titleOf(prev)) applyTitle(viewer, titleOf(next));
    }),
  );

  const scrolls = scrollTracker(viewer);
  const onKey = (e: KeyboardEvent) => handleShortcut(viewer, e);
  // The mouse's back and forward buttons.
  const onMouseUp = (e: MouseEvent) => {
    if (e.button === 3) void goBack(viewer);
    else if (e.button === 4) void goForward(viewer);
  };
  // The reading place is noted once the reading pane has rested a while, and as the page goes.
  // Noting reads the whole article (about 80 ms for 600 KB), so not while the reader moves on,
  // nor again for a pane that has not moved since.
  let noteTimer: ReturnType<typeof setTimeout> | undefined;
  let noted: { path: string | undefined; top: number } | null = null;
  const onPaneScroll = (e: Event) => {
    const pane = e.target;
    if (!(pane instanceof Element) || !pane.classList.contains("content")) return;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => {
      const now = { path: viewer.store.get().doc?.path, top: pane.scrollTop };
      if (noted && noted.path === now.path && noted.top === now.top) return;
      noted = now;
      noteReadingPlace(viewer);
    }, PLACE_NOTE_MS);
  };
  const onPageHide = () => noteReadingPlace(viewer);
  window.addEventListener("scroll", onPaneScroll, { capture: true, passive: true });
  window.addEventListener("pagehide", onPageHide);
  cleanups.push(() => {
    clearTimeout(noteTimer);
    window.removeEventListener("scroll", onPaneScroll, true);
    window.removeEventListener("pagehide", onPageHide);
  });
  window.addEventListener("scroll", scrolls.onScroll, { capture: true, passive: true });
  window.addEventListener("keydown", onKey);
  window.addEventListener("mouseup", onMouseUp);
  window.addEventListener("dragover", refuseBrowserDrop);
  window.addEventListener("drop", refuseBrowserDrop);
  cleanups.push(() => {
    window.removeEventListener("scroll", scrolls.onScroll, true);
    scrolls.stop();
    window.removeEventListener("keydown", onKey);
    window.removeEventListener("mouseup", onMouseUp);
    window.removeEventListener("dragover", refuseBrowserDrop);
    window.removeEventListener("drop", refuseBrowserDrop);
  });

  if (deps.shell.isDesktop) {
    void takeExportJob(viewer);
    cleanups.push(deps.shell.listen("file-changed", (path) => void reloadFromDisk(viewer, path)));
    cleanups.push(pollPendingOpen(viewer, openPath));
    cleanups.push(deps.shell.listen("drag-drop", (payload) => handleDragDrop(viewer, payload, openPath)));
    cleanups.push(deps.shell.listen("folder-changed", ({ root }) => void refreshFolder(viewer, root)));
  }
  return () => {
    for (const cleanup of cleanups.reverse()) cleanup();
  };
}
