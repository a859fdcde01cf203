// The document's own language, for its fonts and the reader's tools: what its front matter says,
// else what the script of its text shows. Never the interface's language.

// A language tag as documents write it ("en", "zh-Hant", "pt-BR").
const TAG = /^[A-Za-z]{2,3}(?:-[A-Za-z0-9]{1,8})*$/;
// How much of the text is looked at: its beginning tells its script.
const SAMPLE_CHARS = 20_000;

const HAN = /\p{Script=Han}/gu;
const KANA = /[\p{Script=Hiragana}\p{Script=Katakana}]/gu;
const HANGUL = /\p{Script=Hangul}/gu;
const LATIN = /\p{Script=Latin}/gu;

function count(text: string, letters: RegExp): number {
  return text.match(letters)?.length ?? 0;
}

/** The `lang` member of front matter data when it is a language tag; null otherwise. */
export function frontMatterLang(data: unknown): string | null {
  if (typeof data !== "object" || data === null || !("lang" in data)) return null;
  const lang = data.lang;
  return typeof lang === "string" && TAG.test(lang.trim()) ? lang.trim() : null;
}

/**
 * "ja", "ko" or "zh" when the beginning of `text` is written mostly in that language's script
 * (a CJK character counted as a word of about five Latin letters); null for any other text,
 * which keeps the page's own language.
 */
export function scriptLang(text: string): string | null {
  const sample = text.slice(0, SAMPLE_CHARS);
  const han = count(sample, HAN);
  const kana = count(sample, KANA);
  const hangul = count(sample, HANGUL);
  if (5 * (han + kana + hangul) < count(sample, LATIN)) return null;
  if (hangul > 0 && hangul >= han + kana) return "ko";
  // Japanese writes many of its words in kana; Chinese hardly any.
  if (10 * kana >= han && kana > 0) return "ja";
  return han > 0 ? "zh" : null;
}

/** The language of a document: its front matter's `lang`, else that of its text's script; null when neither says. */
export function documentLang(frontMatterData: unknown, text: string): string | null {
  return frontMatterLang(frontMatterData) ?? scriptLang(text);
}
