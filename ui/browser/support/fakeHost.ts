// The one stand-in for the desktop host, shared by the unit tests, the browser tests, the
// screenshots and the benchmarks: it answers the page's commands from a fixture, with the host's
// own answers and error texts. Its answers are a table over the page's command names, so a
// command the page calls and the fake leaves unanswered does not compile.
import type { CommandName, CommandResult, FolderListing, FolderNode, LinkTarget, PdfMark } from "../../src/shell";

/** A file the fake host can read: its text, or the text with the host's record fields; with `fail`, reading fails with that text. */
export type FakeFile = string | { content: string; encoding?: string; size?: number; fail?: string };

/** A folder's listing as the page holds it. */
export type FakeNode = FolderNode;
export type FakeListing = FolderListing;

/** What `resolve_link` answers for one href. */
export type FakeLink = LinkTarget;

/** What the fake host knows and how it answers. Every field is optional. */
export interface FakeFixture {
  /** The files `read_markdown` reads, by path. */
  files?: Record<string, FakeFile>;
  /** The open dialog's answers in turn; null (or none left) is a cancel. */
  dialog?: (string | null)[];
  /** The folder dialog's answers in turn. */
  folderDialog?: (string | null)[];
  /** The save dialog's answers in turn: a path, a cancel, or a failure. */
  save?: (string | null | { fail: string })[];
  /** The paths the first `take_pending_open` hands over, after `failFirst` failing calls. */
  pending?: { failFirst?: number; paths: string[] };
  /** Data URLs `read_asset` answers, by reference; any other reference, or no document path, fails. */
  assets?: Record<string, string>;
  /** `resolve_link`'s answers by href; any other link is a missing file beside the document. */
  links?: Record<string, FakeLink>;
  /** Listings by folder path; without one, a folder is any path some file lies under. */
  folders?: Record<string, FakeListing>;
  /** When set, `watch_file` fails with this text. */
  watchFail?: string;
  /** When set, `open_external` fails with this text. */
  openExternalFail?: string;
  /** When set, writing a file fails with this text. */
  writeFail?: string;
  /** When set, `print_pdf` fails with this text. */
  printFail?: string;
  /** When set, `print_pdf` answers only once `releasePrint()` is called. */
  holdPrint?: boolean;
  /** How long every answer takes; without it, answers come in the next microtask. */
  delayMs?: number;
}

/** One recorded call, its arguments as the page sent them. */
export interface FakeCall {
  command: string;
  args: Record<string, unknown>;
  at: number;
}

/** A file the page wrote: its text, or its bytes as base64. */
export interface WrittenFile {
  path: string;
  kind: "text" | "binary";
  data: string;
}

/** What the page showed the print engine during one `print_pdf` call. */
export interface PrintState {
  printing: boolean;
  roots: number;
  html: string;
  text: string;
}

/** A listing as the host sends it: the root's path, a document by name, a folder as [name, entries]. */
type WireEntry = string | [string, WireEntry[]];
interface WireListing {
  root: string;
  entries: WireEntry[];
  cut_entries: boolean;
  cut_depth: boolean;
  cut_folders: boolean;
}

/** What the fake answers a command with: the page's result, but a listing as it travels. */
type FakeAnswer<K extends CommandName> = K extends "list_folder" ? WireListing : CommandResult<K>;

/** The arguments as they arrive: whatever the page sent, unchecked. */
type SentArgs = Record<string, unknown>;

/** One answer per page command, given the arguments and which call of the command it is (from 1). */
type Answers = { [K in CommandName]: (args: SentArgs, n: number) => FakeAnswer<K> };

/**
 * The fake host over `fixture`. It uses nothing from outside its own body, since the browser
 * tests serialise it into the page (see `fakeHostScript`).
 */
export function createFakeHost(fixture: FakeFixture) {
  // The fixture's own table, so a test that changes it changes what the host reads.
  const files: Record<string, FakeFile> = fixture.files ?? {};
  const dialog = [...(fixture.dialog ?? [])];
  const folderDialog = [...(fixture.folderDialog ?? [])];
  const saves = [...(fixture.save ?? [])];
  const pending = { failFirst: fixture.pending?.failFirst ?? 0, paths: fixture.pending?.paths ?? [] };
  const calls: FakeCall[] = [];
  const written: WrittenFile[] = [];
  const prints: PrintState[] = [];
  const held: (() => void)[] = [];
  const counts = new Map<string, number>();
  const handlers = new Map<string, Set<(payload: unknown) => void>>();

  const byteLength = (text: string) => new TextEncoder().encode(text).length;
  const parentOf = (path: string) => path.slice(0, Math.max(path.lastIndexOf("/"), 0));

  // Folder mode's tree of the files under `root`: folders first, each level by name, folders
  // without documents left out; null when no file lies under it.
  const listingOf = (root: string): FakeListing | null => {
    const paths = Object.keys(files).filter((p) => p.startsWith(`${root}/`));
    if (paths.length === 0) return null;
    const node = (path: string): FakeNode => {
      const below = paths.filter((p) => p.startsWith(`${path}/`)).map((p) => p.slice(path.length + 1));
      const names = [...new Set(below.map((rest) => rest.split("/")[0]).filter((n) => n !== ""))];
      const children = names
        .map((name) => ({ name, deeper: below.some((rest) => rest.startsWith(`${name}/`)) }))
        .map(({ name, deeper }): FakeNode =>
          deeper ? node(`${path}/${name}`) : { name, path: `${path}/${name}`, folder: false, children: [] },
        )
        .filter((c) => !c.folder || c.children.length > 0)
        .sort((a, b) => Number(b.folder) - Number(a.folder) || a.name.localeCompare(b.name));
      return { name: path.slice(path.lastIndexOf("/") + 1), path, folder: true, children };
    };
    return { root: node(root), cut_entries: false, cut_depth: false, cut_folders: false };
  };
  // A listing as the host sends it: a document by name, a folder as [name, entries].
  const wireListing = (listing: FakeListing): WireListing => {
    const entries = (nodes: FakeNode[]): WireEntry[] =>
      nodes.map((n) => (n.folder ? [n.name, entries(n.children)] : n.name));
    return {
      root: listing.root.path,
      entries: entries(listing.root.children),
      cut_entries: listing.cut_entries,
      cut_depth: listing.cut_depth,
      cut_folders: listing.cut_folders,
    };
  };

  const folderAt = (path: string) => (fixture.folders ?? {})[path] ?? listingOf(path);

  // What the print engine would print, read while the page waits for the answer.
  const printState = (): PrintState => {
    const roots = Array.from(document.querySelectorAll(".qx-print-root"));
    return {
      printing: document.documentElement.classList.contains("qx-printing"),
      roots: roots.length,
      html: roots.map((r) => r.innerHTML).join(""),
      text: roots.map((r) => r.textContent ?? "").join(""),
    };
  };

  const readFile = (path: string) => {
    const entry = files[path];
    if (entry === undefined) throw "无法读取文件: No such file or directory (os error 2)";
    const file = typeof entry === "string" ? { content: entry } : entry;
    if (file.fail) throw file.fail;
    return {
      path,
      name: path.slice(path.lastIndexOf("/") + 1),
      dir: parentOf(path),
      content: file.content,
      encoding: file.encoding ?? "UTF-8",
      size: file.size ?? byteLength(file.content),
      modified_at: 1700000000,
    };
  };
  // Like the host: no document path (pasted text) resolves nothing.
  const knownAsset = (args: SentArgs) => {
    const found = args.mdPath ? (fixture.assets ?? {})[String(args.relPath)] : undefined;
    if (typeof found !== "string") throw `资源不存在: ${String(args.relPath)}`;
    return found;
  };
  const write = (kind: WrittenFile["kind"], path: unknown, data: unknown) => {
    if (fixture.writeFail) throw fixture.writeFail;
    written.push({ path: String(path), kind, data: String(data) });
    return null;
  };
  const isMark = (m: unknown): m is PdfMark => typeof m === "object" && m !== null;

  // The host's answer to each command, or a throw of its error text.
  const answers: Answers = {
    read_markdown: (args) => readFile(String(args.path)),
    watch_file: () => {
      if (fixture.watchFail) throw fixture.watchFail;
      return null;
    },
    take_pending_open: (_args, n) => {
      if (n <= pending.failFirst) throw "pending queue not ready";
      return n === pending.failFirst + 1 ? pending.paths : [];
    },
    read_asset: (args) => ({ data_url: knownAsset(args) }),
    // A known image's header is not there to read: its box is unknown, as for bytes that do not tell.
    read_image_box: (args) => {
      knownAsset(args);
      return null;
    },
    resolve_link: (args) => {
      const known = (fixture.links ?? {})[String(args.href)];
      if (known) return known;
      return {
        kind: "missing",
        path: `${parentOf(String(args.mdPath))}/${String(args.href)}`,
        fragment: "",
        index: null,
        openable: false,
        blocked: null,
        resolved: "",
      };
    },
    open_external: () => {
      if (fixture.openExternalFail) throw fixture.openExternalFail;
      return null;
    },
    path_kind: (args) => {
      const path = String(args.path);
      if (files[path] !== undefined) return { kind: "file" };
      return { kind: folderAt(path) ? "folder" : "missing" };
    },
    list_folder: (args) => {
      const listing = folderAt(String(args.path));
      if (!listing) throw `不是文件夹: ${String(args.path)}`;
      return wireListing(listing);
    },
    dialog_open: () => dialog.shift() ?? null,
    dialog_open_folder: () => folderDialog.shift() ?? null,
    dialog_save: () => {
      const next = saves.length ? saves.shift() : null;
      if (typeof next === "string") return next;
      if (next) throw next.fail;
      return null;
    },
    write_text_file: (args) => write("text", args.path, args.contents),
    write_binary_file: (args) => write("binary", args.path, args.base64),
    print_pdf: (args) => {
      prints.push(printState());
      if (fixture.printFail) throw fixture.printFail;
      // Like the host, it counts the outline entries and links it could place.
      const marks = Array.isArray(args.marks) ? args.marks.filter(isMark) : [];
      return {
        pages: 1,
        bookmarks: marks.filter((m) => typeof m.level === "number").length,
        links: marks.filter((m) => typeof m.href === "string").length,
      };
    },
    open_local: () => null,
    open_window: () => null,
    close_folder: () => null,
    set_title: () => null,
    take_export_job: () => null,
    finish_export_job: () => null,
    print_document: () => true,
  };
  const isCommand = (command: string): command is CommandName => Object.hasOwn(answers, command);

  /** The host's answer to a call, or a throw of its error text; `n` is which call of this command it is, from 1. */
  const answer = (command: string, args: SentArgs, n: number): unknown => {
    if (!isCommand(command)) throw `unknown command: ${command}`;
    return answers[command](args, n);
  };

  /** Records a call and says which call of its command it is, from 1. */
  const record = (command: string, args: object) => {
    calls.push({ command, args: JSON.parse(JSON.stringify(args ?? {})), at: performance.now() });
    const n = (counts.get(command) ?? 0) + 1;
    counts.set(command, n);
    return n;
  };

  return {
    answers,
    calls,
    files,
    written,
    prints,
    handlers,
    listingOf,
    record,
    answer,
    /** The bridge's `invoke`: the answer arrives after `delayMs`, or held until `releasePrint`. */
    invoke(command: string, args: object): Promise<unknown> {
      const n = record(command, args);
      const sent: SentArgs = { ...args };
      return new Promise((resolve, reject) => {
        const reply = () => {
          try {
            resolve(answer(command, sent, n));
          } catch (e) {
            reject(e);
          }
        };
        if (command === "print_pdf" && fixture.holdPrint) held.push(reply);
        else if (fixture.delayMs === undefined) queueMicrotask(reply);
        else setTimeout(reply, fixture.delayMs);
      });
    },
    on(event: string, handler: (payload: unknown) => void): () => void {
      const set = handlers.get(event) ?? new Set();
      set.add(handler);
      handlers.set(event, set);
      return () => {
        set.delete(handler);
      };
    },
    emit(event: string, payload: unknown): void {
      for (const h of handlers.get(event) ?? []) h(payload);
    },
    listeners(event: string): number {
      return (handlers.get(event) ?? new Set()).size;
    },
    releasePrint() {
      for (const release of held.splice(0)) release();
    },
  };
}

export type FakeHost = ReturnType<typeof createFakeHost>;

/**
 * Run in the page before its scripts: the host's `window.quex` over the fake host, which the
 * tests reach as `window.__quexFake`. Answers take 5 ms unless the fixture says otherwise.
 */
function installFakeHost(fixture: FakeFixture) {
  const host = createFakeHost({ delayMs: 5, ...fixture });
  const quex = { invoke: host.invoke, on: host.on };
  Object.defineProperty(window, "quex", { value: Object.freeze(quex), configurable: false });
  Object.defineProperty(window, "__quexFake", { value: host, configurable: false });
}

/** The init script that installs the fake host over `fixture` in a page (for `context.addInitScript`). */
export function fakeHostScript(fixture: FakeFixture): { content: string } {
  return { content: `(() => {\n${createFakeHost}\n(${installFakeHost})(${JSON.stringify(fixture)});\n})();` };
}
