// Folder mode: a folder's documents beside the one shown, kept in step with the disk.
import { message, translate, type Message } from "../i18n";
import { errorText, type FolderListing } from "../shell";
import { choosePath, openFile, showingVisit, type ViewerSession } from "./flows";
import { countDocuments, expandedTo, foldersOnTheWay, indexDocument } from "./folderPaths";
import { baseName, openFailedStatus } from "./format";
import { addRecent } from "./state";

/** What happens once the folder is open; by default its README or index, else its file list. */
export interface FolderOpenHow {
  /** Said on the status line instead of the "opened" line (a followed link to the folder). */
  notice?: Message;
}

/**
 * Opens folder mode on `path`: lists it through the host, puts it in the recent list and shows
 * its README or index, or else the folder's file list. A failed listing changes nothing but the status.
 */
export async function openFolder(viewer: ViewerSession, path: string, how: FolderOpenHow = {}): Promise<void> {
  const { store, deps } = viewer;
  store.set({ status: message("folderListing") });
  let listing: FolderListing;
  try {
    listing = await deps.shell.invoke("list_folder", { path });
  } catch (e) {
    store.set({ status: openFailedStatus(errorText(e)) });
    return;
  }
  const root = listing.root.path;
  console.log("[QUEX] Folder opened:", root);
  store.set((s) => ({
    folder: { root, listing, expanded: new Set([root]) },
    sidebarTab: "files",
    recent: addRecent(s.recent, { path: root, folder: true }),
    status: how.notice ?? message("folderOpened", { name: baseName(root), n: countDocuments(listing.root) }),
  }));
  const index = indexDocument(listing);
  if (index !== null) await openFile(viewer, index, { remember: false });
  else showFolder(viewer, root);
}

/**
 * Shows the open folder's file list instead of a document, opened down to `reveal`. The place in
 * the document being left is kept for Back.
 */
export function showFolder(viewer: ViewerSession, reveal: string): void {
  const { store, history, place } = viewer;
  const s = store.get();
  if (!s.folder) return;
  if (showingVisit(s, history)) history.leave(place.snapshot());
  const expanded = expandedTo(s.folder, [...foldersOnTheWay(s.folder.root, reveal), reveal]);
  store.set({ doc: null, pastedText: null, renderResult: null, folder: { ...s.folder, expanded } });
}

/** Folder listings under way or asked for again, per viewer: changes arriving during a listing list once more after it. */
const relisting = new WeakMap<ViewerSession, { again: boolean }>();

/** The `folder-changed` handler: lists the open folder again and keeps what is expanded. Other roots are ignored. */
export async function refreshFolder(viewer: ViewerSession, root: string): Promise<void> {
  const { store, deps } = viewer;
  if (store.get().folder?.root !== root) return;
  const running = relisting.get(viewer);
  if (running) {
    running.again = true;
    return;
  }
  const run = { again: false };
  relisting.set(viewer, run);
  try {
    do {
      run.again = false;
      let listing: FolderListing;
      try {
        listing = await deps.shell.invoke("list_folder", { path: root });
      } catch (e) {
        console.warn("[QUEX] folder listing failed:", errorText(e));
        return;
      }
      // The reader may have left the folder while it was listed.
      const folder = store.get().folder;
      if (folder?.root === root) store.set({ folder: { ...folder, listing } });
    } while (run.again);
  } finally {
    relisting.delete(viewer);
  }
}

/** A path from outside the page (the command line, a drop, the recent list): a folder opens folder mode, anything else opens as a document. */
export async function openPath(viewer: ViewerSession, path: string): Promise<void> {
  let kind = "file";
  try {
    kind = (await viewer.deps.shell.invoke("path_kind", { path })).kind;
  } catch (e) {
    // Opening it as a document reports what is wrong with the path.
    console.warn("[QUEX] path_kind failed:", errorText(e));
  }
  if (kind === "folder") await openFolder(viewer, path);
  else await openFile(viewer, path);
}

/** The Open Folder button: the host's folder chooser. */
export async function runOpenFolderDialog(viewer: ViewerSession): Promise<void> {
  const path = await choosePath(viewer, (shell, lang) =>
    shell.invoke("dialog_open_folder", { title: translate(lang, "openFolder") }),
  );
  if (path !== null) await openFolder(viewer, path);
}

/** A click on a folder of the tree: shows or hides what it holds. */
export function toggleFolder(viewer: ViewerSession, path: string): void {
  const { folder } = viewer.store.get();
  if (!folder) return;
  const expanded = new Set(folder.expanded);
  if (!expanded.delete(path)) expanded.add(path);
  viewer.store.set({ folder: { ...folder, expanded } });
}
