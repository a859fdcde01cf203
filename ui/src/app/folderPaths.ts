// Paths and listings of folder mode, without side effects.
import type { FolderListing, FolderNode } from "../shell";
import type { OpenFolder } from "./state";

/** Names a folder is opened at, best first (any letter case); then a book's table of contents. */
const INDEX_NAMES = ["readme.md", "index.md", "summary.md", "_index.md"] as const;

/** True when `path` is `root` or lies beneath it, by whole path components. */
export function isInside(path: string, root: string): boolean {
  if (path === root) return true;
  return path.startsWith(root.endsWith("/") ? root : `${root}/`);
}

/** The folders between `root` (included) and `path` (excluded), outermost first. */
export function foldersOnTheWay(root: string, path: string): string[] {
  if (!isInside(path, root) || path === root) return [];
  const base = root.endsWith("/") ? root.slice(0, -1) : root;
  const names = path.slice(base.length + 1).split("/");
  const out = [root];
  let at = base;
  for (const name of names.slice(0, -1)) {
    at = `${at}/${name}`;
    out.push(at);
  }
  return out;
}

/** The documents of a listing. */
export function countDocuments(node: FolderNode): number {
  if (!node.folder) return 1;
  let n = 0;
  for (const child of node.children) n += countDocuments(child);
  return n;
}

/** The root's README, index, SUMMARY or _index document, if it has one. */
export function indexDocument(listing: FolderListing): string | null {
  for (const name of INDEX_NAMES) {
    const hit = listing.root.children.find((c) => !c.folder && c.name.toLowerCase() === name);
    if (hit) return hit.path;
  }
  return null;
}

/** The folder's expanded set with `folders` added (the same set when nothing is new). */
export function expandedTo(folder: OpenFolder, folders: readonly string[]): ReadonlySet<string> {
  const missing = folders.filter((f) => !folder.expanded.has(f));
  return missing.length === 0 ? folder.expanded : new Set([...folder.expanded, ...missing]);
}

/** The state after showing `path` in folder mode: the tree opened down to it; outside the folder, folder mode ends. */
export function folderForDocument(folder: OpenFolder | null, path: string): OpenFolder | null {
  if (!folder || !isInside(path, folder.root)) return null;
  const expanded = expandedTo(folder, foldersOnTheWay(folder.root, path));
  return expanded === folder.expanded ? folder : { ...folder, expanded };
}
