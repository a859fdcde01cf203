// Interface texts in eight languages, the start-up language and its memory; free of viewer state so rendering can use it too.
import { de } from "./i18n/de";
import { en } from "./i18n/en";
import { es } from "./i18n/es";
import { fr } from "./i18n/fr";
import { ja } from "./i18n/ja";
import { TEXT_KEYS, type TextKey, type TextTable } from "./i18n/keys";
import { ko } from "./i18n/ko";
import { ru } from "./i18n/ru";
import { zh } from "./i18n/zh";

export { TEXT_KEYS };
export type { TemplateKey, TextKey, TextTable } from "./i18n/keys";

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

/**
 * The text of `key` in `lang`, else in English; the key itself when neither table has it or
 * the entry is a template (`mermaidInfo`), so a lookup never yields a function or nothing.
 */
export function translate(lang: string, key: string): string {
  if (!isTextKey(key)) return key;
  const entry = isLang(lang) ? TEXTS[lang][key] : TEXTS[FALLBACK_LANG][key];
  return typeof entry === "string" ? entry : key;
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

function pageStorage(): LanguageStore | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    // Reading localStorage itself throws when storage is denied.
    return null;
  }
}

// The host hands the desktop's languages to the web view, in the user's order.
function readBrowserLanguages(): readonly string[] | null {
  if (typeof navigator === "undefined") return null;
  return navigator.languages?.length ? navigator.languages : [navigator.language];
}
