// The interface-text keys and the shape of one language's table.

/** Every key of the text table, in table order; each language carries all of them. */
export const TEXT_KEYS = [
  "title",
  "open",
  "paste",
  "close",
  "search",
  "hits",
  "rendered",
  "source",
  "split",
  "copy",
  "exportHtml",
  "exportPdf",
  "theme",
  "exportWord",
  "fontSize",
  "remote",
  "outline",
  "fm",
  "diag",
  "searchResults",
  "ready",
  "pasted",
  "safeMode",
  "hasHints",
  "copied_rich",
  "exported",
  "exportingHtml",
  "exportingWord",
  "exportingPdf",
  "fileOpened",
  "sizeKB",
  "sizeMB",
  "openFail",
  "openFailed",
  "extRefresh",
  "stats_words",
  "render_done",
  "statusPair",
  "renderFallback",
  "searchLine",
  "imgMissing",
  "imgTry",
  "openLink",
  "targetDomain",
  "unclearLink",
  "linkUser",
  "linkNotOpened",
  "linkNeedsFile",
  "folderNoIndex",
  "linkMissing",
  "linkNotOpenable",
  "refusedLauncher",
  "refusedProgram",
  "refusedScript",
  "refusedUnreadable",
  "linkSystemFolder",
  "openLocalConfirm",
  "openFolderConfirm",
  "openedInWindow",
  "back",
  "forward",
  "openFolder",
  "files",
  "folderMark",
  "folderHint",
  "folderListing",
  "folderEmpty",
  "folderOpened",
  "folderCutEntries",
  "folderCutDepth",
  "folderCutFolders",
  "fileGone",
  "hostNotFolder",
  "hostReadFolder",
  "hostImageTooLarge",
  "hostReadFile",
  "hostReadMeta",
  "hostNotText",
  "hostLinkScheme",
  "hostLinkInvalid",
  "hostLinkFailed",
  "hostNotAbsolute",
  "hostNotLocalLink",
  "hostBadFileLink",
  "hostNoFile",
  "hostNoAccess",
  "hostNotRegular",
  "hostInViewer",
  "hostExecutable",
  "hostOpenFailed",
  "hostNotMarkdown",
  "hostWindowKind",
  "hostWindowFailed",
  "desktopOnly",
  "home_subtitle",
  "home_hint",
  "home_recent",
  "remove",
  "renderBtn",
  "cancel",
  "pasteHere",
  "home_or",
  "webPreviewOpen",
  "toTop",
  "dialogOpen",
  "dialogSave",
  "statusLocal",
  "unclosedFence",
  "mermaidInfo",
  "fmDetected",
  "diagRenderFailed",
  "diagramLoading",
  "diagramFailed",
  "langTitle",
  "copyRich",
  "fontSmaller",
  "fontBigger",
  "copiedBtn",
  "copyTable",
  "viewMode",
  "allowRemoteTitle",
  "exportGroup",
  "displayGroup",
  "readingPane",
  "hk_search",
  "hk_theme",
  "hk_view",
  "hk_font",
  "hk_close",
  // Around the document: status figures, counts, refusals on the home screen, footnotes.
  "statusSize",
  "statusProgress",
  "hitCount",
  "footnotes",
  // Remote-image placeholders.
  "remoteImageBlocked",
  "remoteImageHttp",
  // Heading link mark.
  "copyHeadingLink",
  // Lightbox zoom.
  "zoomIn",
  "zoomOut",
  "zoomFit",
  "lightboxHelp",
  // search
  "hitOf",
  "matchCase",
  "wholeWord",
  "prevHit",
  "nextHit",
  "moreResults",
  // The top bar's menu: printing and the About dialog.
  "menu",
  "print",
  "about",
  "aboutVersion",
  "aboutLicence",
  "aboutNotices",
] as const;

/** A key of the text table. */
export type TextKey = (typeof TEXT_KEYS)[number];

/** A figure shown with a fixed number of decimals (a size). */
export interface Decimal {
  readonly decimal: number;
  readonly digits: number;
}

/** What a placeholder takes: a text as it stands, a number or decimal formatted for the language, or a nested message. */
export type MessageValue = string | number | Decimal | Message;

/**
 * The keys whose entries are templates, with the values their `{name}` placeholders take. A
 * template with a count `n` may give forms per plural category of the language.
 */
export interface TemplateValues {
  fileOpened: { name: string; encoding: string; size: Message };
  sizeKB: { n: Decimal };
  sizeMB: { n: Decimal };
  openFailed: { error: MessageValue };
  render_done: { ms: number; words: Message };
  /** `n` words; `chars` characters other than spaces, for a language that counts those. */
  stats_words: { n: number; chars: number };
  statusPair: { first: Message; second: Message };
  renderFallback: { name: MessageValue; why: MessageValue };
  searchLine: { n: number; text: string };
  mermaidInfo: { n: number };
  diagRenderFailed: { reason: string };
  hostReadFile: { detail: string };
  hostReadMeta: { detail: string };
  hostNotText: { detail: string };
  hostLinkScheme: { detail: string };
  hostLinkInvalid: { detail: string };
  hostLinkFailed: { detail: string };
  hostNotAbsolute: { detail: string };
  hostNotLocalLink: { detail: string };
  hostBadFileLink: { detail: string };
  hostNoFile: { detail: string };
  hostNoAccess: { detail: string };
  hostNotRegular: { detail: string };
  hostInViewer: { detail: string };
  hostExecutable: { detail: string };
  hostOpenFailed: { detail: string };
  hostNotMarkdown: { detail: string };
  hostWindowKind: { detail: string };
  hostWindowFailed: { detail: string };
  folderNoIndex: { path: string };
  linkMissing: { path: string };
  linkNotOpenable: { kind: Message; path: string };
  linkSystemFolder: { path: string };
  openLocalConfirm: { path: string };
  openFolderConfirm: { path: string };
  openedInWindow: { path: string };
  folderOpened: { name: string; n: number };
  folderCutEntries: { n: number };
  folderCutDepth: { n: number };
  folderCutFolders: { n: number };
  fileGone: { name: string };
  hostNotFolder: { detail: string };
  hostReadFolder: { detail: string };
  hostImageTooLarge: { detail: string };
  // Around the document.
  statusSize: { size: Message };
  statusProgress: { n: number };
  hitCount: { n: number };
  // Remote-image placeholders.
  remoteImageBlocked: { control: string };
  // search
  hitOf: { k: number; n: number };
  moreResults: { n: number };
}

/** A key whose entry is a template. */
export type TemplateKey = keyof TemplateValues;

/** The template keys at run time; the compiler checks the list against `TemplateValues` both ways. */
export const TEMPLATE_KEYS = [
  "fileOpened",
  "sizeKB",
  "sizeMB",
  "openFailed",
  "render_done",
  "stats_words",
  "statusPair",
  "renderFallback",
  "searchLine",
  "mermaidInfo",
  "diagRenderFailed",
  "hostReadFile",
  "hostReadMeta",
  "hostNotText",
  "hostLinkScheme",
  "hostLinkInvalid",
  "hostLinkFailed",
  "hostNotAbsolute",
  "hostNotLocalLink",
  "hostBadFileLink",
  "hostNoFile",
  "hostNoAccess",
  "hostNotRegular",
  "hostInViewer",
  "hostExecutable",
  "hostOpenFailed",
  "hostNotMarkdown",
  "hostWindowKind",
  "hostWindowFailed",
  "folderNoIndex",
  "linkMissing",
  "linkNotOpenable",
  "linkSystemFolder",
  "openLocalConfirm",
  "openFolderConfirm",
  "openedInWindow",
  "folderOpened",
  "folderCutEntries",
  "folderCutDepth",
  "folderCutFolders",
  "fileGone",
  "hostNotFolder",
  "hostReadFolder",
  "hostImageTooLarge",
  // Around the document.
  "statusSize",
  "statusProgress",
  "hitCount",
  // Remote-image placeholders.
  "remoteImageBlocked",
  // search
  "hitOf",
  "moreResults",
] as const satisfies readonly TemplateKey[];

// Fails to compile when a key of `TemplateValues` is missing from the list above.
const everyTemplateListed: [Exclude<TemplateKey, (typeof TEMPLATE_KEYS)[number]>] extends [never] ? true : never = true;
void everyTemplateListed;
/** A key whose entry is a plain text. */
export type PlainKey = Exclude<TextKey, TemplateKey>;

/** Forms of one template per plural category; `other` is always there. */
export type PluralForms = { readonly other: string } & Partial<Record<Exclude<Intl.LDMLPluralRule, "other">, string>>;

/** Something to say, worded only when shown, so a change of language re-words it. */
export type Message = {
  readonly [K in TextKey]: K extends TemplateKey ? { readonly key: K; readonly values: TemplateValues[K] } : { readonly key: K };
}[TextKey];

/** One language's texts: a plain text per plain key; a template (or plural forms) per template key. */
export type TextTable = {
  readonly [K in TextKey]: K extends TemplateKey ? string | PluralForms : string;
};
