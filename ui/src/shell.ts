// The page's only client of the host bridge `window.quex`: typed commands, checked results and events.

/** The record `read_markdown` returns for one read document. */
export interface MarkdownFile {
  path: string;
  name: string;
  dir: string;
  content: string;
  encoding: string;
  size: number;
  modified_at: number;
}

/** The record `read_asset` returns. */
export interface AssetData {
  data_url: string;
}

/**
 * The box `read_image_box` reads from an image's header, in CSS pixels; with `ratio_only` only
 * its proportion is known (the image is then as wide as the column).
 */
export interface ImageBox {
  width: number;
  height: number;
  ratio_only: boolean;
}

/** One filter of the native open dialog. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

/** Something the finished PDF links or lists: a heading (level), a link (href), a link target (id). */
export interface PdfMark {
  text: string;
  /** Visible text just before the mark, telling repeated texts apart. */
  before?: string;
  id?: string;
  href?: string;
  level?: number;
  /** Where the mark starts in the visible text, counted in characters other than white space. */
  at?: number;
}

/** What `print_pdf` asks for: where to write, the document properties and the marks. */
export interface PdfPrintArgs {
  path: string;
  title: string;
  author: string;
  /** The document's language tag; "" when not known. */
  lang: string;
  marks: PdfMark[];
  /** The printed copy's visible text, from which the file's text layer is written. */
  text: string;
}

/** What `print_pdf` wrote. */
export interface PdfPrinted {
  pages: number;
  bookmarks: number;
  links: number;
}

/** An export asked for on the command line: the document, the format and the file to write. */
export interface ExportJob {
  format: "pdf" | "html" | "docx";
  input: string;
  output: string;
}

/** What a link to a local path leads to, as the host finds it on disk. */
export interface LinkTarget {
  kind: "markdown" | "folder" | "file" | "missing";
  /** The resolved absolute path (also for a missing target, to name it). */
  path: string;
  /** The link's fragment, percent-decoded; "" when there is none. */
  fragment: string;
  /** For a folder: its README.md, readme.md or index.md, or null. */
  index: string | null;
  /**
   * For another file: whether the system may open it (readable, not a program, script or
   * launcher). For a folder: whether it may become the folder of documents (not a system folder).
   */
  openable: boolean;
  /** Why a file or folder is not openable, or null. */
  blocked: LinkRefusal | null;
  /** For a file or folder: where its links lead, which a confirmation names and which is opened; "" otherwise. */
  resolved: string;
}

/** Why the host will not hand a linked file to the system, or open a linked folder as the folder of documents. */
export type LinkRefusal = "launcher" | "program" | "script" | "unreadable" | "system-folder";

/** One folder or document of a folder's listing; folders come first, each level in file-manager order. */
export interface FolderNode {
  name: string;
  path: string;
  folder: boolean;
  children: FolderNode[];
}

/** A folder's Markdown documents as the host lists them, and whether a bound cut the listing. */
export interface FolderListing {
  root: FolderNode;
  /** More documents than the host lists. */
  cut_entries: boolean;
  /** Folders deeper than the host reads. */
  cut_depth: boolean;
  /** More folders than the host reads. */
  cut_folders: boolean;
}

/** What a path names on disk. */
export type PathKind = "folder" | "file" | "missing";

/** Every bridge command with its argument object and its result. */
export interface Commands {
  read_markdown: { args: { path: string }; result: MarkdownFile };
  /** `folderRoot`: the open folder, for a document opened within it; its images may then lie anywhere in it. */
  read_asset: { args: { mdPath: string; relPath: string; folderRoot?: string }; result: AssetData };
  /** As `read_asset`, but only the box the header declares; null when the bytes do not tell. */
  read_image_box: { args: { mdPath: string; relPath: string; folderRoot?: string }; result: ImageBox | null };
  watch_file: { args: { path: string }; result: null };
  open_external: { args: { url: string }; result: null };
  take_pending_open: { args: Record<string, never>; result: string[] };
  dialog_open: { args: { filters: FileFilter[]; title?: string }; result: string | null };
  dialog_save: { args: { defaultPath: string; title?: string }; result: string | null };
  write_text_file: { args: { path: string; contents: string }; result: null };
  write_binary_file: { args: { path: string; base64: string }; result: null };
  set_title: { args: { title: string }; result: null };
  print_pdf: { args: PdfPrintArgs; result: PdfPrinted };
  take_export_job: { args: Record<string, never>; result: ExportJob | null };
  finish_export_job: { args: { error?: string }; result: null };
  /** `folderRoot`: as for `read_asset`; a missing "x.html" in it may then be the document "x.md". */
  resolve_link: { args: { mdPath: string; href: string; folderRoot?: string }; result: LinkTarget };
  open_local: { args: { path: string }; result: null };
  open_window: { args: { path: string }; result: null };
  path_kind: { args: { path: string }; result: { kind: PathKind } };
  list_folder: { args: { path: string }; result: FolderListing };
  close_folder: { args: Record<string, never>; result: null };
  dialog_open_folder: { args: { title?: string }; result: string | null };
  /** The system's print dialog on the page as it is now (its print layout): true once printed, false when cancelled. */
  print_document: { args: Record<string, never>; result: boolean };
}

export type CommandName = keyof Commands;
export type CommandArgs<K extends CommandName> = Commands[K]["args"];
export type CommandResult<K extends CommandName> = Commands[K]["result"];

/** Payload of the host's `drag-drop` event. */
export interface DragDropPayload {
  type: "enter" | "over" | "drop" | "leave";
  paths: string[];
}

/** Every host event with its payload. */
export interface ShellEvents {
  "file-changed": string;
  "drag-drop": DragDropPayload;
  /** Documents or folders appeared, went or were renamed under the open folder. */
  "folder-changed": { root: string };
}

export type ShellEventName = keyof ShellEvents;

/** The global the host injects at document start. */
export interface QuexBridge {
  invoke(command: string, args: object): Promise<unknown>;
  on(event: string, handler: (payload: unknown) => void): () => void;
  /** True when the command line named something to open at start. */
  readonly startsWithDocument?: boolean;
}

declare global {
  interface Window {
    quex?: QuexBridge;
  }
}

/** The route the viewer takes to the host; tests hand in a fake of the same shape. */
export interface ShellClient {
  readonly isDesktop: boolean;
  /** True when the host opens a document (or folder) of its command line at start. */
  readonly startsWithDocument?: boolean;
  invoke<K extends CommandName>(name: K, args: CommandArgs<K>): Promise<CommandResult<K>>;
  listen<E extends ShellEventName>(event: E, handler: (payload: ShellEvents[E]) => void): () => void;
}

/** True when the page runs inside the desktop shell; read once when the page loads. */
export const isDesktopShell: boolean = typeof window !== "undefined" && typeof window.quex !== "undefined";

/** The error every command gives outside the desktop shell. */
export const DESKTOP_ONLY = "Desktop only";

/** A result or payload that does not have the promised shape. */
export class BridgeShapeError extends Error {}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

function isCount(v: unknown): v is number {
  return typeof v === "number" && Number.isFinite(v) && v >= 0;
}

function isStringList(v: unknown): v is string[] {
  return Array.isArray(v) && v.every((x) => typeof x === "string");
}

/** Checks a `read_markdown` result member by member. */
export function checkMarkdownFile(v: unknown): MarkdownFile {
  if (
    isRecord(v) &&
    typeof v.path === "string" &&
    typeof v.name === "string" &&
    typeof v.dir === "string" &&
    typeof v.content === "string" &&
    typeof v.encoding === "string" &&
    isCount(v.size) &&
    isCount(v.modified_at)
  ) {
    return {
      path: v.path,
      name: v.name,
      dir: v.dir,
      content: v.content,
      encoding: v.encoding,
      size: v.size,
      modified_at: v.modified_at,
    };
  }
  throw new BridgeShapeError("read_markdown: unexpected result");
}

function checkAssetData(v: unknown): AssetData {
  if (isRecord(v) && typeof v.data_url === "string") return { data_url: v.data_url };
  throw new BridgeShapeError("read_asset: unexpected result");
}

function checkImageBox(v: unknown): ImageBox | null {
  if (v === null) return null;
  if (isRecord(v) && isPositive(v.width) && isPositive(v.height) && typeof v.ratio_only === "boolean") {
    return { width: v.width, height: v.height, ratio_only: v.ratio_only };
  }
  throw new BridgeShapeError("read_image_box: unexpected result");
}

function isPositive(v: unknown): v is number {
  return typeof v === "number" && Number.isFinite(v) && v > 0;
}

function checkNull(name: string) {
  return (v: unknown): null => {
    // The host answers these with null; anything else is tolerated as "done" but not passed on.
    if (v === null || v === undefined) return null;
    console.warn(`[QUEX] ${name}: ignoring unexpected result`);
    return null;
  };
}

function checkBoolean(name: string) {
  return (v: unknown): boolean => {
    if (typeof v === "boolean") return v;
    throw new BridgeShapeError(`${name}: unexpected result`);
  };
}

function checkPathOrNull(name: string) {
  return (v: unknown): string | null => {
    if (v === null || v === undefined) return null;
    if (typeof v === "string") return v;
    throw new BridgeShapeError(`${name}: unexpected result`);
  };
}

function checkPathList(v: unknown): string[] {
  if (isStringList(v)) return [...v];
  throw new BridgeShapeError("take_pending_open: unexpected result");
}

function checkPdfPrinted(v: unknown): PdfPrinted {
  if (isRecord(v) && isCount(v.pages) && isCount(v.bookmarks) && isCount(v.links)) {
    return { pages: v.pages, bookmarks: v.bookmarks, links: v.links };
  }
  throw new BridgeShapeError("print_pdf: unexpected result");
}

const EXPORT_FORMATS = ["pdf", "html", "docx"] as const;

function checkExportJob(v: unknown): ExportJob | null {
  if (v === null || v === undefined) return null;
  if (isRecord(v) && typeof v.input === "string" && typeof v.output === "string") {
    const format = EXPORT_FORMATS.find((f) => f === v.format);
    if (format) return { format, input: v.input, output: v.output };
  }
  throw new BridgeShapeError("take_export_job: unexpected result");
}

const LINK_KINDS = ["markdown", "folder", "file", "missing"] as const;
const LINK_REFUSALS = ["launcher", "program", "script", "unreadable", "system-folder"] as const;

function checkLinkTarget(v: unknown): LinkTarget {
  if (
    isRecord(v) &&
    typeof v.path === "string" &&
    typeof v.fragment === "string" &&
    typeof v.openable === "boolean" &&
    typeof v.resolved === "string"
  ) {
    const kind = LINK_KINDS.find((k) => k === v.kind);
    const index = typeof v.index === "string" ? v.index : null;
    const indexOk = v.index === null || v.index === undefined || typeof v.index === "string";
    const blocked = v.blocked === null ? null : LINK_REFUSALS.find((r) => r === v.blocked);
    if (kind && indexOk && blocked !== undefined) {
      return { kind, path: v.path, fragment: v.fragment, index, openable: v.openable, blocked, resolved: v.resolved };
    }
  }
  throw new BridgeShapeError("resolve_link: unexpected result");
}

const PATH_KINDS = ["folder", "file", "missing"] as const;

function checkPathKind(v: unknown): { kind: PathKind } {
  const kind = isRecord(v) ? PATH_KINDS.find((k) => k === v.kind) : undefined;
  if (kind) return { kind };
  throw new BridgeShapeError("path_kind: unexpected result");
}

function baseNameOf(path: string): string {
  const trimmed = path.length > 1 ? path.replace(/\/+$/, "") : path;
  return trimmed.slice(trimmed.lastIndexOf("/") + 1) || trimmed;
}

// A listing travels as the root's path and its entries, a document as its name and a folder as
// [name, entries]; nodes' paths are joined here (the host's paths map byte by byte). Recursive,
// but the host reads at most a bounded number of levels.
function wireNodes(entries: unknown, dir: string): FolderNode[] | null {
  if (!Array.isArray(entries)) return null;
  const base = dir.endsWith("/") ? dir : `${dir}/`;
  const nodes: FolderNode[] = [];
  for (const e of entries) {
    if (typeof e === "string") {
      nodes.push({ name: e, path: base + e, folder: false, children: [] });
    } else if (Array.isArray(e) && e.length === 2 && typeof e[0] === "string") {
      const path = base + e[0];
      const children = wireNodes(e[1], path);
      if (!children) return null;
      nodes.push({ name: e[0], path, folder: true, children });
    } else {
      return null;
    }
  }
  return nodes;
}

function checkFolderListing(v: unknown): FolderListing {
  if (
    isRecord(v) &&
    typeof v.root === "string" &&
    typeof v.cut_entries === "boolean" &&
    typeof v.cut_depth === "boolean" &&
    typeof v.cut_folders === "boolean"
  ) {
    const children = wireNodes(v.entries, v.root);
    if (children) {
      const root = { name: baseNameOf(v.root), path: v.root, folder: true, children };
      return { root, cut_entries: v.cut_entries, cut_depth: v.cut_depth, cut_folders: v.cut_folders };
    }
  }
  throw new BridgeShapeError("list_folder: unexpected result");
}

const resultCheckers: { [K in CommandName]: (v: unknown) => CommandResult<K> } = {
  read_markdown: checkMarkdownFile,
  read_asset: checkAssetData,
  read_image_box: checkImageBox,
  watch_file: checkNull("watch_file"),
  open_external: checkNull("open_external"),
  take_pending_open: checkPathList,
  dialog_open: checkPathOrNull("dialog_open"),
  dialog_save: checkPathOrNull("dialog_save"),
  write_text_file: checkNull("write_text_file"),
  write_binary_file: checkNull("write_binary_file"),
  set_title: checkNull("set_title"),
  print_pdf: checkPdfPrinted,
  take_export_job: checkExportJob,
  finish_export_job: checkNull("finish_export_job"),
  resolve_link: checkLinkTarget,
  open_local: checkNull("open_local"),
  open_window: checkNull("open_window"),
  path_kind: checkPathKind,
  list_folder: checkFolderListing,
  close_folder: checkNull("close_folder"),
  dialog_open_folder: checkPathOrNull("dialog_open_folder"),
  print_document: checkBoolean("print_document"),
};

function isCommandName(name: string): name is CommandName {
  return Object.hasOwn(resultCheckers, name);
}

/** Every command the page calls, each of which has its result checker. */
export const COMMAND_NAMES: readonly CommandName[] = Object.keys(resultCheckers).filter(isCommandName);

/** Checks a `file-changed` payload: the path text. */
export function checkFileChanged(v: unknown): string {
  if (typeof v === "string") return v;
  throw new BridgeShapeError("file-changed: unexpected payload");
}

const dragTypes = ["enter", "over", "drop", "leave"] as const;

function isDragType(v: unknown): v is DragDropPayload["type"] {
  return dragTypes.some((t) => t === v);
}

/** Checks a `drag-drop` payload; a missing path list counts as empty. */
export function checkDragDrop(v: unknown): DragDropPayload {
  if (isRecord(v) && isDragType(v.type)) {
    if (v.paths === undefined || v.paths === null) return { type: v.type, paths: [] };
    if (isStringList(v.paths)) return { type: v.type, paths: [...v.paths] };
  }
  throw new BridgeShapeError("drag-drop: unexpected payload");
}

/** Checks a `folder-changed` payload: the open folder's path. */
export function checkFolderChanged(v: unknown): { root: string } {
  if (isRecord(v) && typeof v.root === "string") return { root: v.root };
  throw new BridgeShapeError("folder-changed: unexpected payload");
}

const payloadCheckers: { [E in ShellEventName]: (v: unknown) => ShellEvents[E] } = {
  "file-changed": checkFileChanged,
  "drag-drop": checkDragDrop,
  "folder-changed": checkFolderChanged,
};

/** The text form of a failure: the host's error text as it arrived, or an error's message. */
export function errorText(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  if (isRecord(e) && typeof e.message === "string") return e.message;
  return String(e);
}

/** Builds a client over a bridge global, or the outside-the-shell client when there is none. */
export function createShellClient(bridge: QuexBridge | undefined): ShellClient {
  if (!bridge) {
    return {
      isDesktop: false,
      // Rejects with the bare text, like the host's own errors, so every caller shows it the same way.
      invoke: () => Promise.reject(DESKTOP_ONLY),
      listen: () => () => {},
    };
  }
  return {
    isDesktop: true,
    startsWithDocument: bridge.startsWithDocument === true,
    async invoke<K extends CommandName>(name: K, args: CommandArgs<K>): Promise<CommandResult<K>> {
      let raw: unknown;
      try {
        raw = await bridge.invoke(name, args);
      } catch (e) {
        // Pass the host's error text on as a plain text, whatever wrapper the web view put round it.
        throw errorText(e);
      }
      const check: (v: unknown) => CommandResult<K> = resultCheckers[name];
      return check(raw);
    },
    listen<E extends ShellEventName>(event: E, handler: (payload: ShellEvents[E]) => void): () => void {
      const check: (v: unknown) => ShellEvents[E] = payloadCheckers[event];
      return bridge.on(event, (payload: unknown) => {
        let checked: ShellEvents[E];
        try {
          checked = check(payload);
        } catch (e) {
          console.warn(`[QUEX] ${errorText(e)}`);
          return;
        }
        handler(checked);
      });
    },
  };
}

/** The client of this page, made once from the global that was there at load. */
export const shell: ShellClient = createShellClient(
  isDesktopShell && typeof window !== "undefined" ? window.quex : undefined,
);
