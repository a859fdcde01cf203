// The viewer's one state record, its start values from local storage, and the pure updates on it.
import type { Diagnostic, RenderResult } from "../render";
import type { FolderListing, MarkdownFile } from "../shell";
import { message, type Lang, type Message } from "../i18n";

/** The colour theme, written to the root element's `data-theme`. */
export type Theme = "light" | "dark";
/** What the reading pane shows. */
export type ViewMode = "rendered" | "source" | "split";

/** An entry of the recent list: a document, or a folder opened in folder mode. */
export interface RecentEntry {
  path: string;
  folder: boolean;
}

/** The folder open in folder mode: its listing (null until the host's first answer) and the folders shown open. */
export interface OpenFolder {
  root: string;
  listing: FolderListing | null;
  expanded: ReadonlySet<string>;
}

/** What the side bar shows in folder mode. */
export type SidebarTab = "outline" | "files";

/** A first screen rendered ahead: its sanitized HTML, and the text it is the beginning of. */
export interface FirstScreen {
  text: string;
  html: string;
}

/** The page's single application state. */
export interface ViewerState {
  doc: MarkdownFile | null;
  /** While the host's command-line document is being opened at start: no home screen flashes first. */
  starting: boolean;
  /**
   * The open folder when the shown document was opened within it, so that its images may lie
   * anywhere in that folder; null when only the document's own folder holds them.
   */
  boundary: string | null;
  renderResult: RenderResult | null;
  /** The beginning of the text being rendered, shown until its render is in (long documents only). */
  firstScreen: FirstScreen | null;
  viewMode: ViewMode;
  theme: Theme;
  searchText: string;
  /** The search toggles: letter case compared, only whole words found. */
  searchCase: boolean;
  searchWord: boolean;
  /** The hit marks of the searched pane once they are all in place; null while they are placed. */
  hitCount: number | null;
  /** The current hit, from 0 in document order; -1 for none. */
  hitIndex: number;
  /** Goes up at each placing of the marks, so what lists them reads them again. */
  hitSerial: number;
  allowRemoteImages: boolean;
  frontMatterOpen: boolean;
  diagnostics: Diagnostic[];
  lang: Lang;
  /** The status line, worded in the current language when shown. */
  status: Message;
  /** The path of the last open that failed, until a document opens; the home screen names it. */
  refusedPath: string | null;
  /** null: no pasted text in use; "": the paste screen shows; other text: pasted Markdown shown. */
  pastedText: string | null;
  recent: RecentEntry[];
  /** The folder of folder mode, or null for a window on single files. */
  folder: OpenFolder | null;
  sidebarTab: SidebarTab;
  lightboxSrc: string | null;
  /** The alt text of the enlarged image, its caption. */
  lightboxAlt: string;
  scrollProgress: number;
  activeHeadingId: string | null;
  fontScale: number;
  /** The export that is running (its toolbar action), or null; a second one waits its turn. */
  exporting: string | null;
}

/** Local-storage keys of the viewer's own settings (the language key lives with the texts). */
export const STORAGE_KEYS = {
  theme: "qx-theme",
  recent: "qx-recent",
  fontScale: "qx-font-scale",
} as const;

/** How many paths the recent list keeps. */
export const RECENT_LIMIT = 10;
/** Bounds and step of the font scale. */
export const FONT_SCALE_MIN = 0.8;
export const FONT_SCALE_MAX = 1.6;
export const FONT_SCALE_STEP = 0.1;

/** The view modes in the order S cycles through them. */
export const VIEW_MODES: readonly ViewMode[] = ["rendered", "source", "split"];

/** What the start values are read from; the page passes its own storage and media query. */
export interface StartEnvironment {
  storage: Pick<Storage, "getItem"> | null;
  prefersDark: boolean;
  lang: Lang;
}

/** A stored setting's text; null when there is none or the storage refuses. */
export function readItem(storage: Pick<Storage, "getItem"> | null, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** The start theme: a stored "dark" or "light" exactly, otherwise the system preference. */
export function startTheme(stored: string | null, prefersDark: boolean): Theme {
  if (stored === "dark" || stored === "light") return stored;
  return prefersDark ? "dark" : "light";
}

/**
 * The start font scale: the stored text read as a number. Nothing stored, not a number and 0
 * give 1; so do negative and infinite values, which no font size can use and the viewer never writes.
 */
export function startFontScale(stored: string | null): number {
  if (stored === null) return 1;
  const n = Number(stored);
  return Number.isFinite(n) && n > 0 ? n : 1;
}

/**
 * The start recent list from its stored JSON: an array whose documents are paths and whose
 * folders are `{"folder": path}`. Anything else (broken JSON, another type) gives an empty list,
 * and stray entries of other kinds are dropped.
 */
export function startRecent(stored: string | null): RecentEntry[] {
  if (stored === null) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.flatMap((e: unknown): RecentEntry[] => {
    if (typeof e === "string") return [{ path: e, folder: false }];
    if (typeof e === "object" && e !== null && "folder" in e && typeof e.folder === "string") {
      return [{ path: e.folder, folder: true }];
    }
    return [];
  });
}

/**
 * The recent list as stored. Documents stay plain paths, the form earlier versions wrote and
 * read; a version that knows no folders skips the folder entries.
 */
export function storedRecent(list: readonly RecentEntry[]): string {
  return JSON.stringify(list.map((e) => (e.folder ? { folder: e.path } : e.path)));
}

/** The whole state at start. */
export function initialViewerState(env: StartEnvironment): ViewerState {
  return {
    doc: null,
    starting: false,
    renderResult: null,
    firstScreen: null,
    viewMode: "rendered",
    theme: startTheme(readItem(env.storage, STORAGE_KEYS.theme), env.prefersDark),
    searchText: "",
    searchCase: false,
    searchWord: false,
    hitCount: null,
    hitIndex: -1,
    hitSerial: 0,
    allowRemoteImages: false,
    frontMatterOpen: false,
    diagnostics: [],
    lang: env.lang,
    status: message("ready"),
    refusedPath: null,
    pastedText: null,
    recent: startRecent(readItem(env.storage, STORAGE_KEYS.recent)),
    folder: null,
    boundary: null,
    sidebarTab: "outline",
    lightboxSrc: null,
    lightboxAlt: "",
    scrollProgress: 0,
    activeHeadingId: null,
    fontScale: startFontScale(readItem(env.storage, STORAGE_KEYS.fontScale)),
    exporting: null,
  };
}

/** The reading position of newly shown text: the top, with no heading active yet. */
export const READING_START: Pick<ViewerState, "scrollProgress" | "activeHeadingId"> = {
  scrollProgress: 0,
  activeHeadingId: null,
};

function sameEntry(a: RecentEntry, b: RecentEntry): boolean {
  return a.path === b.path && a.folder === b.folder;
}

/** The recent list after opening `entry`: it goes first, an earlier equal entry leaves, at most ten stay. */
export function addRecent(list: readonly RecentEntry[], entry: RecentEntry): RecentEntry[] {
  return [entry, ...list.filter((e) => !sameEntry(e, entry))].slice(0, RECENT_LIMIT);
}

/** The recent list without `entry`. */
export function removeRecent(list: readonly RecentEntry[], entry: RecentEntry): RecentEntry[] {
  return list.filter((e) => !sameEntry(e, entry));
}

// Two decimals and back to a number, so 1.1 + 0.1 is exactly 1.2.
function roundScale(n: number): number {
  return Number(n.toFixed(2));
}

/** One font step bigger, at most 1.6. */
export function fontStepUp(scale: number): number {
  return Math.min(roundScale(scale + FONT_SCALE_STEP), FONT_SCALE_MAX);
}

/** One font step smaller, at least 0.8. */
export function fontStepDown(scale: number): number {
  return Math.max(roundScale(scale - FONT_SCALE_STEP), FONT_SCALE_MIN);
}

/** The view mode after the S key: rendered → source → split → rendered. */
export function nextViewMode(mode: ViewMode): ViewMode {
  return VIEW_MODES[(VIEW_MODES.indexOf(mode) + 1) % VIEW_MODES.length];
}

/** True for the three view-mode values. */
export function isViewMode(v: unknown): v is ViewMode {
  return VIEW_MODES.some((m) => m === v);
}

/** The theme the theme button and T switch to. */
export function otherTheme(theme: Theme): Theme {
  return theme === "dark" ? "light" : "dark";
}

/** The path of the open document, or "" (pasted text and the home screen have none). */
export function currentPath(state: Pick<ViewerState, "doc">): string {
  return state.doc ? state.doc.path : "";
}

/** The text the source view, the results list and the rich copy show. */
export function displayedText(state: Pick<ViewerState, "doc" | "pastedText">): string {
  if (state.doc) return state.doc.content;
  return state.pastedText ?? "";
}

/** The screens of the viewer. */
export type Screen = "home" | "paste" | "document" | "folder";

/** Which screen the state shows. */
export function screenOf(state: Pick<ViewerState, "doc" | "pastedText" | "folder">): Screen {
  if (state.doc) return "document";
  if (state.pastedText === null) return state.folder ? "folder" : "home";
  if (state.pastedText === "") return "paste";
  return "document";
}

/** True when a document, previewed pasted text, the paste screen or a folder is shown (W closes them). */
export function hasOpenView(state: Pick<ViewerState, "doc" | "pastedText" | "folder">): boolean {
  return state.doc !== null || state.pastedText !== null || state.folder !== null;
}
