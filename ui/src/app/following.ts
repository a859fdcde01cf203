// Links to local files, and Back and Forward through the documents visited in this window.
import { hostError, message, say, type Message } from "../i18n";
import { shownPath } from "../pageText";
import { errorText, type LinkRefusal, type LinkTarget } from "../shell";
import { openFile, showingVisit, type ViewerSession } from "./flows";
import { isInside } from "./folderPaths";
import { openFolder, showFolder } from "./folders";
import type { Visit } from "./history";

/** The browser facilities a followed link uses; tests pass their own. */
export interface FollowServices {
  confirm(text: string): boolean;
}

const pageFollowServices: FollowServices = {
  confirm: (text) => window.confirm(text),
};

/**
 * Follows a link without a scheme (or with `file:`) from the shown document ("#" and an id: a
 * jump to that element of the content shown): a Markdown file
 * opens here (or, with `newWindow`, in a second window), scrolled to the fragment's heading; a
 * folder opens its README or index, or else shows its file list (a folder outside the open one
 * becomes the folder of documents only once the reader confirms, and a system folder never does);
 * any other file opens in the system's application after a confirmation, unless it is a program,
 * a script, a launcher or unreadable. A missing target only says so.
 */
export async function followLink(
  viewer: ViewerSession,
  href: string,
  newWindow: boolean,
  services: FollowServices = pageFollowServices,
): Promise<void> {
  const { store, deps } = viewer;
  // A link into the content shown (pasted text too): only the jump.
  if (href.startsWith("#")) {
    viewer.place.jumpTo(href.slice(1), true);
    return;
  }
  const shown = store.get();
  if (!shown.doc || shown.pastedText !== null) {
    store.set({ status: message("linkNeedsFile") });
    return;
  }
  let target: LinkTarget;
  try {
    const args = { mdPath: shown.doc.path, href };
    target = await deps.shell.invoke(
      "resolve_link",
      shown.boundary === null ? args : { ...args, folderRoot: shown.boundary },
    );
  } catch (e) {
    store.set({ status: message("openFailed", { error: hostError(errorText(e)) }) });
    return;
  }
  switch (target.kind) {
    case "markdown":
      return showDocument(viewer, target.path, target.fragment, newWindow);
    case "folder":
      if (target.index !== null) return showDocument(viewer, target.index, target.fragment, newWindow);
      return showFolderList(viewer, target, services);
    case "missing":
      store.set({ status: message("linkMissing", { path: target.path }) });
      return;
    case "file":
      return openWithSystem(viewer, target, services);
  }
}

// A folder without README or index shows its file list: within the open folder, that folder's
// list opened down to it; elsewhere, folder mode on it once the reader agrees, since the
// documents of an open folder may show any image in it: a link alone never widens that.
async function showFolderList(viewer: ViewerSession, target: LinkTarget, services: FollowServices): Promise<void> {
  const { path } = target;
  const { store } = viewer;
  const notice = message("folderNoIndex", { path });
  // First, as a link inside the open folder may still lead to "/".
  if (!target.openable) {
    store.set({ status: message("linkSystemFolder", { path: shownPath(target.resolved || path) }) });
    return;
  }
  const folder = store.get().folder;
  if (folder && isInside(path, folder.root)) {
    showFolder(viewer, path);
    store.set({ status: notice });
    return;
  }
  if (!services.confirm(say(store.get().lang, message("openFolderConfirm", { path: shownPath(target.resolved) }))))
    return;
  await openFolder(viewer, target.resolved, { notice });
}

async function showDocument(viewer: ViewerSession, path: string, fragment: string, newWindow: boolean): Promise<void> {
  if (!newWindow && viewer.store.get().doc?.path === path) {
    // A link into the document already shown: only the scroll, as a "#" link does.
    if (fragment !== "") viewer.place.jumpTo(fragment, true);
    return;
  }
  if (!newWindow) {
    await openFile(viewer, path, { arrival: fragment === "" ? {} : { heading: fragment } });
    return;
  }
  try {
    await viewer.deps.shell.invoke("open_window", { path });
    viewer.store.set({ status: message("openedInWindow", { path }) });
  } catch (e) {
    viewer.store.set({ status: message("openFailed", { error: hostError(errorText(e)) }) });
  }
}

async function openWithSystem(viewer: ViewerSession, target: LinkTarget, services: FollowServices): Promise<void> {
  const { store, deps } = viewer;
  if (!target.openable) {
    const kind = refusalText(target.blocked ?? "unreadable");
    store.set({ status: message("linkNotOpenable", { kind, path: shownPath(target.resolved || target.path) }) });
    return;
  }
  // The confirmation names the file the links lead to, and that file is what opens.
  if (!services.confirm(say(store.get().lang, message("openLocalConfirm", { path: shownPath(target.resolved) }))))
    return;
  try {
    await deps.shell.invoke("open_local", { path: target.resolved });
  } catch (e) {
    store.set({ status: message("openFailed", { error: hostError(errorText(e)) }) });
  }
}

const REFUSAL_TEXT = {
  launcher: "refusedLauncher",
  program: "refusedProgram",
  script: "refusedScript",
  unreadable: "refusedUnreadable",
  "system-folder": "refusedUnreadable",
} as const;

function refusalText(refusal: LinkRefusal): Message {
  return message(REFUSAL_TEXT[refusal]);
}

/** Back: to the visit before (or to the current one while pasted text or the home screen shows), at its place. */
export function goBack(viewer: ViewerSession): Promise<void> {
  return step(viewer, (showing) => viewer.history.back(showing));
}

/** Forward: to the visit after the current one, at its place. */
export function goForward(viewer: ViewerSession): Promise<void> {
  return step(viewer, (showing) => viewer.history.forward(showing));
}

// Notes the place being left (when a visit is shown) and opens the visit `move` leads to.
async function step(viewer: ViewerSession, move: (showing: boolean) => Visit | null): Promise<void> {
  const { store, history, place } = viewer;
  const showing = showingVisit(store.get(), history);
  if (showing) history.leave(place.snapshot());
  const visit = move(showing);
  if (visit)
    await openFile(viewer, visit.path, {
      fromHistory: true,
      boundary: visit.boundary,
      arrival: { place: visit.place },
    });
}
