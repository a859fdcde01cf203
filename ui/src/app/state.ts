// The viewer's one state record, its start values from local storage, and the pure updates on it.
import type { Diagnostic, RenderResult } from "../render";
import type { MarkdownFile } from "../shell";
import { message, type Lang, type Message } from "../i18n";

/** The colour theme, written to the root element's `data-theme`. */
export type Theme = "light" | "dark";
/** What the reading pane shows. */
export type ViewMode = "rendered" | "source" | "split";

/** The page's single application state. */
export interface ViewerState {
  doc: MarkdownFile | null;
  renderResult: RenderResult | null;
  viewMode: ViewMode;
  theme: Theme;
  searchText: string;
  hitLines: number[];
  allowRemoteImages: boolean;
  frontMatterOpen: boolean;
  diagnostics: Diagnostic[];
  lang: Lang;
  /** The status line, worded in the current language when shown. */
  status: Message;
  /** null: no pasted text in use; "": the paste screen shows; other text: pasted Markdown shown. */
  pastedText: string | null;
  recentFiles: string[];
  lightboxSrc: string | null;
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

function readItem(storage: Pick<Storage, "getItem"> | null, key: string): string | null {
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
 * The start recent list from its stored JSON. The viewer only ever writes arrays of paths, so
 * anything else (broken JSON, another type) gives an empty list and stray non-text entries are dropped.
 */
export function startRecentFiles(stored: string | null): string[] {
  if (stored === null) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.filter((p): p is string => typeof p === "string");
}

/** The whole state at start. */
export function initialViewerState(env: StartEnvironment): ViewerState {
  return {
    doc: null,
    renderResult: null,
    viewMode: "rendered",
    theme: startTheme(readItem(env.storage, STORAGE_KEYS.theme), env.prefersDark),
    searchText: "",
    hitLines: [],
    allowRemoteImages: false,
    frontMatterOpen: false,
    diagnostics: [],
    lang: env.lang,
    status: message("ready"),
    pastedText: null,
    recentFiles: startRecentFiles(readItem(env.storage, STORAGE_KEYS.recent)),
    lightboxSrc: null,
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

/** The recent list after opening `path`: it goes first, an earlier equal entry leaves, at most ten stay. */
export function addRecent(list: readonly string[], path: string): string[] {
  return [path, ...list.filter((p) => p !== path)].slice(0, RECENT_LIMIT);
}

/** The recent list without `path`. */
export function removeRecent(list: readonly string[], path: string): string[] {
  return list.filter((p) => p !== path);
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

/** The three screens of the viewer. */
export type Screen = "home" | "paste" | "document";

/** Which screen the state shows. */
export function screenOf(state: Pick<ViewerState, "doc" | "pastedText">): Screen {
  if (state.doc) return "document";
  if (state.pastedText === null) return "home";
  if (state.pastedText === "") return "paste";
  return "document";
}

/** True when a document or previewed pasted text is shown, or the paste screen (W closes them). */
export function hasOpenView(state: Pick<ViewerState, "doc" | "pastedText">): boolean {
  return state.doc !== null || state.pastedText !== null;
}
