// The viewer's main loop as plain functions: open, render, reload, close, the dialog, drops and paste.
import { plainTextResult, type RenderFallback, type RenderResult } from "../render";
import { errorText, type DragDropPayload, type FileFilter, type MarkdownFile, type ShellClient } from "../shell";
import { openedStatus, openFailedStatus, renderDoneStatus, textCounts } from "./format";
import { message, translate, type Lang, type Message } from "../i18n";
import type { HeadingIndex } from "./headingIndex";
import type { History } from "./history";
import type { Arrival, PlaceKeeper } from "./scroll";
import { folderForDocument } from "./folderPaths";
import { addRecent, READING_START, type ViewerState } from "./state";
import type { ViewerServices } from "./services";
import type { ReadingPlaces } from "./readingPlaces";
import { localImageRefs, readImageBoxes, type ImageBoxMap } from "../enhance/imageBoxes";
import type { Store } from "./store";

/** What the flows need from outside; the page passes the real ones, tests their fakes. */
export interface ViewerDeps {
  shell: ShellClient;
  renderMarkdown(text: string): Promise<RenderResult>;
  /** The sanitized HTML of a long text's beginning, rendered alone; null when not worth it. */
  renderFirstScreen?(text: string): string | null;
  services: ViewerServices;
}

/** What a view component of the viewer gets: the session and the state to show. */
export interface ViewProps {
  viewer: ViewerSession;
  state: ViewerState;
}

/** One running viewer (the session the component starts): its state and the services its flows use. */
export interface ViewerSession {
  readonly store: Store<ViewerState>;
  readonly deps: ViewerDeps;
  /** The render started by the latest document change, while it runs; a reload waits for it. */
  pendingRender: Promise<void> | null;
  /** The open whose watch step is still running; its render reports after it. */
  pendingOpen: Promise<void> | null;
  /**
   * A notice the next render keeps in front of its own status (the changed-on-disk text), so it
   * stays on the status line instead of being replaced the moment the render ends.
   */
  statusNotice: Message | null;
  /** Keeps the reader's place across re-insertions and reflows of the article. */
  readonly place: PlaceKeeper;
  /** The documents visited in this window, for Back and Forward. */
  readonly history: History;
  /** The outline entry last clicked while its scroll is under way (see `jumpToHeading`). */
  headingJump: HeadingJump | null;
  /** Where the reader left each document, across restarts; none in tests that do not need it. */
  readonly readingPlaces?: ReadingPlaces;
  /** Where the article's headings sit, for the active outline entry. */
  readonly headings: HeadingIndex;
  /** The boxes of the shown document's local images, read before its content goes in. */
  imageBoxes?: { key: string; boxes: ImageBoxMap } | null;
  /** The document opened last, until its first screen is painted, and when its text arrived. */
  firstPaint?: { path: string; since: number } | null;
}

/** An outline jump in progress: the heading, the pane offset it scrolls to, and when to stop waiting. */
export interface HeadingJump {
  id: string;
  top: number;
  until: number;
}

/** The open dialog's only filter. */
export const MARKDOWN_FILTER: FileFilter = {
  name: "Markdown",
  extensions: ["md", "markdown", "mdown", "mkd", "txt"],
};

/** Calls to `take_pending_open` at most, and the pause before a retry. */
export const PENDING_OPEN_MAX_CALLS = 10;
export const PENDING_OPEN_RETRY_MS = 300;

/** How a document is opened: as a new visit (the default) or by Back and Forward, and where it starts. */
export interface OpenHow {
  fromHistory?: boolean;
  /** With `fromHistory`: the folder the visit was first opened within, or null. */
  boundary?: string | null;
  arrival?: Arrival;
  /** False for the README a folder opens at: the folder's own entry stands for it in the recent list. */
  remember?: boolean;
}

/** True while the document of the history's current visit is what the window shows. */
export function showingVisit(state: Pick<ViewerState, "doc" | "pastedText">, history: History): boolean {
  return state.doc !== null && state.pastedText === null && state.doc.path === history.current?.path;
}

/**
 * Reads `path`, shows it, puts it first in the recent list and watches it. A failed read changes
 * nothing but the status; a failed watch leaves the document shown without change tracking.
 * Unless it comes from Back or Forward, the open is a new visit in the window's history, and the
 * place the reader leaves is noted on the visit they leave.
 */
export async function openFile(viewer: ViewerSession, path: string, how: OpenHow = {}): Promise<void> {
  const { store, deps, history, place } = viewer;
  let file: MarkdownFile;
  try {
    file = await deps.shell.invoke("read_markdown", { path });
  } catch (e) {
    store.set({ status: openFailedStatus(errorText(e)), refusedPath: path });
    return;
  }
  viewer.firstPaint = { path: file.path, since: performance.now() };
  // The render this starts waits for the steps below before it reports, so that the status line
  // reads "opened" and then the render figures, whichever finishes first.
  const rest = (async () => {
    try {
      // The requested path, not the record's: the change events carry the text we asked for.
      await deps.shell.invoke("watch_file", { path });
    } catch (e) {
      store.set({ status: openFailedStatus(errorText(e)) });
      return;
    }
    console.log("[QUEX] File opened:", file.name);
    store.set({ status: openedStatus(file) });
  })();
  viewer.pendingOpen = rest;
  // The previous document's progress and heading must not carry over to this one, nor its
  // rendering: the article waits for this document's own. A document outside the open folder
  // ends folder mode. A document keeps the boundary it was first opened with: one shown again
  // after a folder was opened (Back) still takes images from its own folder only.
  const before = store.get().folder;
  const folder = folderForDocument(before, file.path);
  const boundary = how.fromHistory ? (how.boundary ?? null) : (folder?.root ?? null);
  noteReadingPlace(viewer);
  if (!how.fromHistory) {
    if (showingVisit(store.get(), history)) history.leave(place.snapshot());
    history.visit(file.path, boundary);
  }
  // A new visit without a fragment returns to where the reader left the document, even in an earlier run.
  const stored = how.fromHistory ? null : (viewer.readingPlaces?.get(file.path) ?? null);
  const arrival = how.arrival ?? (stored ? { place: stored } : undefined);
  if (arrival) place.arriveAt(file.path, arrival);
  store.set((s) => ({
    doc: file,
    refusedPath: null,
    boundary: folder === null ? null : boundary,
    pastedText: null,
    recent: how.remember === false ? s.recent : addRecent(s.recent, { path, folder: false }),
    ...(s.doc?.path === file.path ? {} : { renderResult: null }),
    ...READING_START,
    folder,
    ...(folder === null ? { sidebarTab: "outline" as const } : {}),
  }));
  if (before && !folder) releaseFolder(viewer);
  await rest;
  if (viewer.pendingOpen === rest) viewer.pendingOpen = null;
}

/** Notes where the reader is in the shown document, for its next opening (also in a later run). */
export function noteReadingPlace(viewer: ViewerSession): void {
  const { doc, pastedText } = viewer.store.get();
  if (!doc || pastedText !== null || !viewer.readingPlaces || viewer.place.showing !== doc.path) return;
  viewer.readingPlaces.put(doc.path, viewer.place.snapshot());
}

/**
 * Renders `text` and stores the result with the render status. A document the renderer could only
 * show as plain text (or a render that rejects) gets a failure status naming the document and the
 * reason instead, and no notice in front that would call the reload a success.
 */
export async function renderText(viewer: ViewerSession, text: string): Promise<void> {
  const started = performance.now();
  const notice = viewer.statusNotice;
  viewer.statusNotice = null;
  let result: RenderResult;
  try {
    // While nothing of this text is shown, its beginning goes on screen ahead of the whole; the
    // whole render starts once that is painted, as the worker it starts slows the first frames.
    if (viewer.store.get().renderResult === null) {
      const html = viewer.deps.renderFirstScreen?.(text) ?? null;
      if (html !== null) {
        await measureImages(viewer, html);
        viewer.store.set({ firstScreen: { text, html } });
        await afterPaint();
      }
    }
    result = await viewer.deps.renderMarkdown(text);
  } catch (e) {
    console.error("[QUEX] render failed", e);
    result = plainTextResult(text, { kind: "error", message: errorText(e) });
  }
  const elapsed = performance.now() - started;
  await measureImages(viewer, result.html);
  if (viewer.pendingOpen) await viewer.pendingOpen;
  if (result.fallback) {
    const status = fallbackStatus(viewer.store.get(), result.fallback);
    viewer.store.set({ renderResult: result, firstScreen: null, diagnostics: result.diagnostics, status });
    return;
  }
  const done = renderDoneStatus(elapsed, textCounts(text));
  viewer.store.set({
    renderResult: result,
    firstScreen: null,
    diagnostics: result.diagnostics,
    status: notice === null ? done : message("statusPair", { first: notice, second: done }),
  });
}

/** How long a render waits for its images' boxes at most; an image not sized by then loads as it comes. */
export const IMAGE_BOX_WAIT_MS = 500;

// Which document and boundary a set of image boxes belongs to.
function imageBoxKey(path: string, boundary: string | null): string {
  return `${boundary ?? ""}\n${path}`;
}

/** The image boxes read for document `path` opened within `boundary`; empty when none were. */
export function imageBoxesOf(viewer: ViewerSession, path: string, boundary: string | null): ImageBoxMap {
  const known = viewer.imageBoxes;
  return known && known.key === imageBoxKey(path, boundary) ? known.boxes : new Map();
}

// Reads the boxes of the local images `html` names for the document shown, so that its content
// goes in with every image at its real size. Boxes already read for it stay (a first screen's).
async function measureImages(viewer: ViewerSession, html: string): Promise<void> {
  const { doc, boundary, pastedText } = viewer.store.get();
  if (doc === null || pastedText !== null) return;
  const refs = localImageRefs(html);
  if (refs.length === 0) return;
  const key = imageBoxKey(doc.path, boundary);
  const args = (relPath: string) =>
    boundary === null ? { mdPath: doc.path, relPath } : { mdPath: doc.path, relPath, folderRoot: boundary };
  const reading = readImageBoxes(refs, (ref) => viewer.deps.shell.invoke("read_image_box", args(ref))).then((boxes) => {
    // Boxes read too late for this insertion still serve the next (a reload, Back).
    const before = viewer.imageBoxes?.key === key ? viewer.imageBoxes.boxes : [];
    viewer.imageBoxes = { key, boxes: new Map([...before, ...boxes]) };
  });
  await Promise.race([reading, new Promise<void>((resolve) => setTimeout(resolve, IMAGE_BOX_WAIT_MS))]);
}

// After the next frame is painted (at once where nothing paints).
function afterPaint(): Promise<void> {
  if (typeof requestAnimationFrame !== "function") return Promise.resolve();
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));
}

// "Render failed: name (reason) · shown as plain text", worded when shown.
function fallbackStatus(state: Pick<ViewerState, "doc">, reason: RenderFallback): Message {
  const name = state.doc ? state.doc.name : message("pasted");
  return message("renderFallback", { name, why: reason.message });
}

/**
 * Back to the home screen, or in folder mode to the folder's file list and from there home;
 * settings, search text, status and the document watch stay as they are.
 */
export function closeDocument(viewer: ViewerSession): void {
  const { store } = viewer;
  noteReadingPlace(viewer);
  const s = store.get();
  if (s.folder && s.doc === null && s.pastedText === null) {
    store.set({ folder: null, sidebarTab: "outline" });
    releaseFolder(viewer);
    return;
  }
  store.set({ doc: null, pastedText: null, renderResult: null });
}

/** Tells the host that folder mode ended: it stops watching the folder, and images are bounded by their document's folder again. */
export function releaseFolder(viewer: ViewerSession): void {
  viewer.deps.shell.invoke("close_folder", {}).catch((e: unknown) => {
    // The window's own state has left the folder; only a watch may linger in the host.
    console.warn("[QUEX] close_folder failed:", errorText(e));
  });
}

function renderInFlight(viewer: ViewerSession): Promise<void> | null {
  return viewer.pendingRender;
}

/**
 * The `file-changed` handler: for the open document's path, reads it again and re-renders a new
 * record; the changed-on-disk notice stays in front of the render's status. The article keeps the
 * reader's place itself when it is filled again (see `PlaceKeeper`). Other paths are ignored.
 */
export async function reloadFromDisk(viewer: ViewerSession, changedPath: string): Promise<void> {
  const { store, deps } = viewer;
  const before = store.get().doc;
  if (!before || before.path !== changedPath) return;
  let next: MarkdownFile;
  try {
    next = await deps.shell.invoke("read_markdown", { path: changedPath });
  } catch (e) {
    console.warn("[QUEX] re-read failed:", errorText(e));
    // Another document was opened (or this one closed) while reading: the re-read is stale.
    const status = await unreadableStatus(viewer, before, e);
    if (store.get().doc === before) store.set({ status });
    return;
  }
  if (store.get().doc !== before) return;
  const notice = message("extRefresh");
  // The render that the new record starts takes the notice over; a failed re-read renders nothing.
  viewer.statusNotice = next !== before ? notice : null;
  store.set({ doc: next, status: notice });
  viewer.statusNotice = null;
  const render = next !== before ? renderInFlight(viewer) : null;
  if (render) await render;
}

// Why the shown document cannot be read again: gone from disk (it stays shown), or the host's error.
async function unreadableStatus(viewer: ViewerSession, doc: MarkdownFile, error: unknown): Promise<Message> {
  try {
    const { kind } = await viewer.deps.shell.invoke("path_kind", { path: doc.path });
    if (kind === "missing") return message("fileGone", { name: doc.name });
  } catch {
    // The kind could not be asked either: the read error says enough.
  }
  return openFailedStatus(errorText(error));
}

/**
 * Asks the host's chooser for a path: in a plain browser an alert says files open in the desktop
 * app; a failure goes on the status line. The chosen path, or null.
 */
export async function choosePath(
  viewer: ViewerSession,
  ask: (shell: ShellClient, lang: Lang) => Promise<string | null>,
): Promise<string | null> {
  const { store, deps } = viewer;
  if (!deps.shell.isDesktop) {
    window.alert(translate(store.get().lang, "webPreviewOpen"));
    return null;
  }
  try {
    return await ask(deps.shell, store.get().lang);
  } catch (e) {
    store.set({ status: openFailedStatus(errorText(e)) });
    return null;
  }
}

/** The Open button: the native file dialog. */
export async function runOpenDialog(viewer: ViewerSession): Promise<void> {
  const path = await choosePath(viewer, (shell, lang) =>
    shell.invoke("dialog_open", { filters: [MARKDOWN_FILTER], title: translate(lang, "dialogOpen") }),
  );
  if (path !== null) await openFile(viewer, path);
}

/** Opens a path from outside the page (the command line, a drop); folder mode passes one that also takes folders. */
export type PathOpener = (viewer: ViewerSession, path: string) => Promise<void>;

/**
 * Asks the host once for the paths of the command line, retrying a failed call every 300 ms up
 * to ten calls in all, and opens the first path. Returns a function that stops the polling.
 */
export function pollPendingOpen(viewer: ViewerSession, open: PathOpener = openFile): () => void {
  let calls = 0;
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  // The screen the start waited with gives way once the command line's document is shown, or has
  // failed to open, or there turned out to be none.
  const started = () => {
    if (viewer.store.get().starting) viewer.store.set({ starting: false });
  };
  const attempt = async () => {
    calls++;
    let paths: string[];
    try {
      paths = await viewer.deps.shell.invoke("take_pending_open", {});
    } catch {
      if (!stopped && calls < PENDING_OPEN_MAX_CALLS) timer = setTimeout(attempt, PENDING_OPEN_RETRY_MS);
      else started();
      return;
    }
    if (stopped || paths.length === 0) return started();
    console.log("[QUEX] pending_open:", paths);
    try {
      await open(viewer, paths[0]);
      // The start screen holds the document back until its first content is ready to show.
      await viewer.pendingRender;
    } finally {
      started();
    }
  };
  void attempt();
  return () => {
    stopped = true;
    clearTimeout(timer);
  };
}

/** A drop of files on the window opens the first path; other drag events are ignored. */
export function handleDragDrop(viewer: ViewerSession, payload: DragDropPayload, open: PathOpener = openFile): void {
  if (payload.type === "drop" && payload.paths.length > 0) void open(viewer, payload.paths[0]);
}

/** "Paste Markdown": shows the paste screen. */
export function startPaste(viewer: ViewerSession): void {
  viewer.store.set({ pastedText: "" });
}

/** "Preview" (and the automation hook): shows `text` as pasted Markdown and renders it. */
export function previewPaste(viewer: ViewerSession, text: string): Promise<void> {
  viewer.store.set({ pastedText: text, ...READING_START });
  return renderText(viewer, text);
}

/** "Cancel" on the paste screen. */
export function cancelPaste(viewer: ViewerSession): void {
  viewer.store.set({ pastedText: null });
}
