// Interface texts in eight languages, their wording with figures, the start-up language and its
// memory. A leaf of the page: the app, rendering and export code all word their texts here.
import { de } from "./de";
import { en } from "./en";
import { es } from "./es";
import { fr } from "./fr";
import { ja } from "./ja";
import { pageStorage } from "../pageText";
import {
  TEMPLATE_KEYS,
  TEXT_KEYS,
  type Message,
  type MessageValue,
  type PlainKey,
  type PluralForms,
  type TemplateKey,
  type TemplateValues,
  type TextKey,
  type TextTable,
} from "./keys";
import { ko } from "./ko";
import { ru } from "./ru";
import { zh } from "./zh";

export { TEXT_KEYS };
export type {
  Decimal,
  Message,
  MessageValue,
  PlainKey,
  PluralForms,
  TemplateKey,
  TemplateValues,
  TextKey,
  TextTable,
} from "./keys";

/** The interface languages in menu order, each with the name it has in its own language. */
export const LANGUAGES = [
  { code: "zh", name: "中文" },
  { code: "en", name: "English" },
  { code: "ja", name: "日本語" },
  { code: "ko", name: "한국어" },
  { code: "de", name: "Deutsch" },
  { code: "es", name: "Español" },
  { code: "fr", name: "Français" },
  { code: "ru", name: "Русский" },
] as const;

/** A language code of the interface. */
export type Lang = (typeof LANGUAGES)[number]["code"];

/** The language whose texts stand in for missing ones, and the last choice at start. */
export const FALLBACK_LANG = "en" satisfies Lang;

/** Local-storage key holding the chosen language code. */
export const LANG_STORAGE_KEY = "quex-lang";

/** The text table: every language carries every key. */
export const TEXTS: Readonly<Record<Lang, TextTable>> = { zh, en, ja, ko, de, es, fr, ru };

/** The part of local storage this module uses; tests pass their own. */
export type LanguageStore = Pick<Storage, "getItem" | "setItem">;

/** Where the current language code is published for outside observers (the window). */
export interface LanguageGlobal {
  __QUEX_LANG__?: Lang;
}

declare global {
  // Set for automation and other observers; the page never reads it back.
  interface Window extends LanguageGlobal {}
}

const langCodes = new Set<string>(LANGUAGES.map((l) => l.code));
const textKeys = new Set<string>(TEXT_KEYS);

/** True when `value` is one of the eight codes, compared exactly (so "EN" is not). */
export function isLang(value: unknown): value is Lang {
  return typeof value === "string" && langCodes.has(value);
}

/** True when `key` is a key of the text table. */
export function isTextKey(key: unknown): key is TextKey {
  return typeof key === "string" && textKeys.has(key);
}

const templateKeys = new Set<string>(TEMPLATE_KEYS);

/** True when the entry of `key` is a template that takes values. */
export function isTemplateKey(key: string): key is TemplateKey {
  return templateKeys.has(key);
}

/**
 * The text of `key` in `lang`, else in English; the key itself when neither table has it or
 * the entry is a template (`mermaidInfo`), so a lookup never yields a template or nothing.
 */
export function translate(lang: string, key: string): string {
  if (!isTextKey(key) || isTemplateKey(key)) return key;
  const entry = isLang(lang) ? TEXTS[lang][key] : TEXTS[FALLBACK_LANG][key];
  return typeof entry === "string" ? entry : key;
}

/** A message of `key`, with the values its template takes. */
export function message<K extends TextKey>(
  key: K,
  ...values: K extends TemplateKey ? [TemplateValues[K]] : []
): Message {
  return (values.length ? { key, values: values[0] } : { key }) as Message;
}

/** True for a message value (as opposed to a text, number or decimal). */
function isMessage(value: MessageValue): value is Message {
  return typeof value === "object" && "key" in value;
}

// Chinese figures stay ungrouped, as its status texts have always shown them ("渲染完成 1234ms").
const GROUPING: Partial<Record<Lang, boolean>> = { zh: false };
const numberFormats = new Map<string, Intl.NumberFormat>();
const pluralRules = new Map<Lang, Intl.PluralRules>();

function formatNumber(lang: Lang, n: number, digits?: number): string {
  const id = `${lang}:${digits ?? ""}`;
  let format = numberFormats.get(id);
  if (!format) {
    const fraction = digits === undefined ? {} : { minimumFractionDigits: digits, maximumFractionDigits: digits };
    format = new Intl.NumberFormat(lang, { useGrouping: GROUPING[lang] ?? true, ...fraction });
    numberFormats.set(id, format);
  }
  return format.format(n);
}

function pluralForm(lang: Lang, forms: PluralForms, n: number): string {
  let rules = pluralRules.get(lang);
  if (!rules) {
    rules = new Intl.PluralRules(lang);
    pluralRules.set(lang, rules);
  }
  const category = rules.select(n);
  return (category === "other" ? undefined : forms[category]) ?? forms.other;
}

function wordValue(lang: Lang, value: MessageValue): string {
  if (typeof value === "string") return value;
  if (typeof value === "number") return formatNumber(lang, value);
  if (isMessage(value)) return say(lang, value);
  return formatNumber(lang, value.decimal, value.digits);
}

const PLACEHOLDER = /\{(\w+)\}/g;

/**
 * `m` worded in `lang` (English for another code): its text, or its template with each `{name}`
 * replaced by the value, numbers formatted for the language and plural forms chosen by `n`.
 * Values are put in as they stand: a "{n}" inside a file name is not replaced again.
 */
export function say(lang: string, m: Message): string {
  const code: Lang = isLang(lang) ? lang : FALLBACK_LANG;
  const entry: string | PluralForms = TEXTS[code][m.key];
  if (!("values" in m)) return typeof entry === "string" ? entry : entry.other;
  const values = m.values as Readonly<Record<string, MessageValue>>;
  const count = values.n;
  const template = typeof entry === "string" ? entry : pluralForm(code, entry, typeof count === "number" ? count : 0);
  return template.replace(PLACEHOLDER, (whole, name: string) => {
    const value = values[name];
    return value === undefined ? whole : wordValue(code, value);
  });
}

/** The texts of one language, as rendering and export code receive them. */
export interface Wording {
  readonly lang: Lang;
  /** The plain text of `key`. */
  text(key: PlainKey): string;
  /** A message worded. */
  say(m: Message): string;
}

/** The wording of `lang` (English for a code without a table). */
export function wording(lang: string): Wording {
  const code: Lang = isLang(lang) ? lang : FALLBACK_LANG;
  return { lang: code, text: (key) => translate(code, key), say: (m) => say(code, m) };
}

// The host's error texts begin with a fixed Chinese prefix (its protocol); the detail after it is
// the system's description or the input, shown as it stands.
type HostErrorKey = Extract<TemplateKey, `host${string}`>;
const HOST_ERRORS: readonly [string, HostErrorKey][] = [
  ["无法读取文件: ", "hostReadFile"],
  ["无法读取元信息: ", "hostReadMeta"],
  ["不是文本文件: ", "hostNotText"],
  ["已阻止非白名单协议链接: ", "hostLinkScheme"],
  ["已阻止无效链接: ", "hostLinkInvalid"],
  ["打开链接失败: ", "hostLinkFailed"],
  ["不是绝对路径: ", "hostNotAbsolute"],
  ["不是本地文件链接: ", "hostNotLocalLink"],
  ["无效的文件链接: ", "hostBadFileLink"],
  ["文件不存在: ", "hostNoFile"],
  ["无法访问文件: ", "hostNoAccess"],
  ["不是普通文件: ", "hostNotRegular"],
  ["应在查看器中打开: ", "hostInViewer"],
  ["已阻止打开可执行文件: ", "hostExecutable"],
  ["打开文件失败: ", "hostOpenFailed"],
  ["不是 Markdown 文档: ", "hostNotMarkdown"],
  ["新窗口无法打开此类文件: ", "hostWindowKind"],
  ["打开新窗口失败: ", "hostWindowFailed"],
  ["不是文件夹: ", "hostNotFolder"],
  ["无法读取文件夹: ", "hostReadFolder"],
  ["图片文件过大: ", "hostImageTooLarge"],
  ["图片尺寸过大: ", "hostImageTooLarge"],
  ["SVG 图片过于复杂: ", "hostImageTooLarge"],
];

/** The beginnings of the host's error texts that the page says in the reader's language. */
export const HOST_ERROR_PREFIXES: readonly string[] = HOST_ERRORS.map(([prefix]) => prefix);

/** An error text of the host (or the page's "Desktop only") as something to say in the reader's language; other texts as they stand. */
export function hostError(text: string): string | Message {
  if (text === "Desktop only") return message("desktopOnly");
  for (const [prefix, key] of HOST_ERRORS) {
    if (text.startsWith(prefix)) return message(key, { detail: text.slice(prefix.length) });
  }
  return text;
}

/** "12.3 KB" (MB above 1 MiB), with the decimal mark and unit names of the language. */
export function sizeMessage(bytes: number): Message {
  const MB = 1_048_576;
  return bytes > MB
    ? message("sizeMB", { n: { decimal: bytes / MB, digits: 1 } })
    : message("sizeKB", { n: { decimal: bytes / 1024, digits: 1 } });
}

/**
 * A key combination as the platform names it: "Ctrl+F" on Linux and Windows, "⌘F" on macOS.
 * `platform` defaults to the page's own.
 */
export function shortcutLabel(key: string, platform: string = pagePlatform()): string {
  return /mac/i.test(platform) ? `⌘${key}` : `Ctrl+${key}`;
}

function pagePlatform(): string {
  if (typeof navigator === "undefined") return "";
  const data = (navigator as Navigator & { userAgentData?: { platform?: string } }).userAgentData;
  return data?.platform || navigator.platform || navigator.userAgent;
}

/**
 * The language to start with: a valid stored code wins, then the first of the browser's
 * languages (the desktop's, in the shell) that is one of ours once cut to two letters, then English. Both inputs default to what the page itself would read.
 */
export function detectLanguage(
  stored: string | null = readStoredLanguage(),
  browserLanguages: string | readonly string[] | null = readBrowserLanguages(),
): Lang {
  if (isLang(stored)) return stored;
  const wanted = typeof browserLanguages === "string" ? [browserLanguages] : (browserLanguages ?? []);
  for (const language of wanted) {
    const code = language.toLowerCase().slice(0, 2);
    if (isLang(code)) return code;
  }
  return FALLBACK_LANG;
}

/** The raw stored language value, or null when there is none or storage is unavailable. */
export function readStoredLanguage(storage: LanguageStore | null = pageStorage()): string | null {
  try {
    return storage?.getItem(LANG_STORAGE_KEY) ?? null;
  } catch {
    return null;
  }
}

/**
 * Stores `lang` under `quex-lang` and publishes it as `window.__QUEX_LANG__`; called at start and
 * on every change. A storage failure only costs the memory across restarts, so it is ignored.
 */
export function rememberLanguage(
  lang: Lang,
  storage: LanguageStore | null = pageStorage(),
  target: LanguageGlobal | null = typeof window === "undefined" ? null : window,
): void {
  try {
    storage?.setItem(LANG_STORAGE_KEY, lang);
  } catch {
    // Storage full or disabled: the language still applies for this session.
  }
  if (target) target.__QUEX_LANG__ = lang;
}

// The host hands the desktop's languages to the web view, in the user's order.
function readBrowserLanguages(): readonly string[] | null {
  if (typeof navigator === "undefined") return null;
  return navigator.languages?.length ? navigator.languages : [navigator.language];
}
