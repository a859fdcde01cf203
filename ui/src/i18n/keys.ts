// The interface-text keys and the shape of one language's table.

/** The keys whose entries are plain texts; the template keys follow in `TEMPLATE_KEYS`. */
const PLAIN_KEYS = [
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
  "openFail",
  "extRefresh",
  "imgMissing",
  "imgTry",
  "openLink",
  "targetDomain",
  "unclearLink",
  "linkUser",
  "linkNotOpened",
  "linkNeedsFile",
  "refusedLauncher",
  "refusedProgram",
  "refusedScript",
  "refusedUnreadable",
  "back",
  "forward",
  "openFolder",
  "files",
  "folderMark",
  "folderHint",
  "folderListing",
  "folderEmpty",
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
  "fmDetected",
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
  "footnotes",
  // Remote-image placeholders.
  "remoteImageHttp",
  // Heading link mark.
  "copyHeadingLink",
  // Lightbox zoom.
  "zoomIn",
  "zoomOut",
  "zoomFit",
  "lightboxHelp",
  // search
  "matchCase",
  "wholeWord",
  "prevHit",
  "nextHit",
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
// Fails to compile when a template key is listed among the plain ones too.
const noTemplateAmongPlain: [Extract<(typeof PLAIN_KEYS)[number], TemplateKey>] extends [never] ? true : never = true;
void noTemplateAmongPlain;

/** Every key of the text table, the plain ones first; each language carries all of them. */
export const TEXT_KEYS = [...PLAIN_KEYS, ...TEMPLATE_KEYS] as const;
/** A key whose entry is a plain text. */
export type PlainKey = Exclude<TextKey, TemplateKey>;

/** Forms of one template per plural category; `other` is always there. */
export type PluralForms = { readonly other: string } & Partial<Record<Exclude<Intl.LDMLPluralRule, "other">, string>>;

/** Something to say, worded only when shown, so a change of language re-words it. */
export type Message = {
  readonly [K in TextKey]: K extends TemplateKey
    ? { readonly key: K; readonly values: TemplateValues[K] }
    : { readonly key: K };
}[TextKey];

/** One language's texts: a plain text per plain key; a template (or plural forms) per template key. */
export type TextTable = {
  readonly [K in TextKey]: K extends TemplateKey ? string | PluralForms : string;
};
