// In-memory fakes of the host bridge and the renderer for driving the viewer's flows.
import {
  createShellClient,
  type FolderListing,
  type FolderNode,
  type FolderWire,
  type QuexBridge,
  type WireEntry,
} from "../../src/shell";
import type { ViewerSession, ViewerDeps } from "../../src/app/flows";
import type { RenderResult } from "../../src/render";
import { viewerServices } from "../../src/app/services";
import { initialViewerState, type ViewerState } from "../../src/app/state";
import { createViewer } from "../../src/app/startup";

/** A markdown file record as the host would return it. */
export function fileRecord(path: string, content = `# ${path}\n\ntext`) {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return { path, name, dir: path.slice(0, path.lastIndexOf("/")), content, encoding: "UTF-8", size: content.length, modified_at: 0 };
}

export type Answer = (args: Record<string, unknown>, call: number) => unknown;

/** A bridge whose commands answer from `answers`; unknown commands fail like the host's. */
export class FakeBridge implements QuexBridge {
  readonly calls: [string, Record<string, unknown>][] = [];
  readonly handlers = new Map<string, Set<(payload: unknown) => void>>();
  constructor(readonly answers: Record<string, Answer> = {}) {}

  async invoke(command: string, args: object): Promise<unknown> {
    const plain: Record<string, unknown> = { ...args };
    this.calls.push([command, plain]);
    const answer = this.answers[command];
    if (!answer) throw `unknown command ${command}`;
    const n = this.calls.filter(([c]) => c === command).length;
    return answer(plain, n);
  }

  on(event: string, handler: (payload: unknown) => void): () => void {
    const set = this.handlers.get(event) ?? new Set();
    set.add(handler);
    this.handlers.set(event, set);
    return () => set.delete(handler);
  }

  emit(event: string, payload: unknown): void {
    for (const h of this.handlers.get(event) ?? []) h(payload);
  }

  callsOf(command: string): Record<string, unknown>[] {
    return this.calls.filter(([c]) => c === command).map(([, a]) => a);
  }
}

/** Folder mode's listing of the table's files under `root`, folders first, each level by name; null when nothing is there. */
export function listingOf(files: Record<string, string>, root: string): FolderListing | null {
  const paths = Object.keys(files).filter((p) => p.startsWith(`${root}/`));
  if (paths.length === 0) return null;
  const node = (path: string): FolderNode => {
    const below = paths.filter((p) => p.startsWith(`${path}/`)).map((p) => p.slice(path.length + 1));
    const names = [...new Set(below.map((rest) => rest.split("/")[0]).filter((n) => n !== ""))];
    const children = names
      .map((name) => ({ name, deeper: below.some((rest) => rest.startsWith(`${name}/`)) }))
      .map(({ name, deeper }) => (deeper ? node(`${path}/${name}`) : { name, path: `${path}/${name}`, folder: false, children: [] }))
      .filter((c) => !c.folder || c.children.length > 0)
      .sort((a, b) => Number(b.folder) - Number(a.folder) || a.name.localeCompare(b.name));
    return { name: path.slice(path.lastIndexOf("/") + 1), path, folder: true, children };
  };
  return { root: node(root), cut_entries: false, cut_depth: false };
}

/** A listing in the form the host sends it. */
export function wireOf(listing: FolderListing): FolderWire {
  const entries = (nodes: FolderNode[]): WireEntry[] => nodes.map((n) => (n.folder ? [n.name, entries(n.children)] : n.name));
  return { root: listing.root.path, entries: entries(listing.root.children), cut_entries: listing.cut_entries, cut_depth: listing.cut_depth };
}

/**
 * Answers read_markdown from a table of files (a missing path fails), accepts every watch, and
 * serves folder mode from the same table: a folder is any path some key lies under (a key
 * ending in "/" makes an empty one).
 */
export function filesBridge(files: Record<string, string>, extra: Record<string, Answer> = {}): FakeBridge {
  return new FakeBridge({
    read_markdown: (args) => {
      const path = String(args.path);
      if (!(path in files)) throw `打开文件失败: ${path}`;
      return fileRecord(path, files[path]);
    },
    watch_file: () => null,
    set_title: () => null,
    take_pending_open: () => [],
    path_kind: (args) => {
      const path = String(args.path);
      if (path in files) return { kind: "file" };
      return { kind: Object.keys(files).some((p) => p.startsWith(`${path}/`)) ? "folder" : "missing" };
    },
    list_folder: (args) => {
      const listing = listingOf(files, String(args.path));
      if (!listing) throw `不是文件夹: ${String(args.path)}`;
      return wireOf(listing);
    },
    close_folder: () => null,
    ...extra,
  });
}

/** A renderer that wraps the text in a paragraph, or fails for texts starting with "FAIL". */
export async function fakeRender(text: string): Promise<RenderResult> {
  if (text.startsWith("FAIL")) throw new Error("parser error");
  return { html: `<p>${text}</p>`, frontMatter: { data: null, raw: "" }, headings: [], mermaidCount: 0, diagnostics: [] };
}

/** A viewer over the fake bridge (or none: outside the shell), in the given language. */
export function makeViewer(bridge: FakeBridge | undefined, overrides: Partial<ViewerState> = {}): ViewerSession {
  const shell = createShellClient(bridge);
  const deps: ViewerDeps = { shell, renderMarkdown: fakeRender, services: viewerServices(shell) };
  const state = { ...initialViewerState({ storage: null, prefersDark: false, lang: "zh" }), ...overrides };
  return createViewer(deps, state);
}

/** Lets pending promise callbacks run. */
export async function settle(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}
