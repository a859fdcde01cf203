// The document's language for the PDF: what its front matter says, else what its script tells.

/**
 * Scripts that name one language well enough for a reader's voice and hyphenation, with what
 * one character weighs: an ideograph or syllable says about as much as a word of letters.
 */
const SCRIPT_LANGS: [RegExp, string, number][] = [
  [/[\u3040-\u30ff]/gu, "ja", 3],
  [/[\uac00-\ud7af]/gu, "ko", 3],
  [/\p{Script=Han}/gu, "zh", 3],
  [/\p{Script=Hebrew}/gu, "he", 1],
  [/\p{Script=Arabic}/gu, "ar", 1],
  [/\p{Script=Thai}/gu, "th", 1],
  [/\p{Script=Greek}/gu, "el", 1],
  [/\p{Script=Cyrillic}/gu, "ru", 1],
  [/\p{Script=Latin}/gu, "en", 1],
];

// How much of the text is enough to tell its script.
const SAMPLE = 20_000;

/** A language tag made safe for the file: letters, digits and hyphens, or "". */
function tagOf(value: unknown): string {
  if (typeof value !== "string") return "";
  const tag = value.trim().replace(/_/g, "-");
  return /^[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*$/.test(tag) ? tag : "";
}

/**
 * The language of a document: front matter `lang` (or `language`), else the language of the
 * script most of `text` is written in (Japanese wherever kana appear among the ideographs), else "".
 */
export function documentLang(frontMatter: unknown, text: string): string {
  if (typeof frontMatter === "object" && frontMatter !== null && !Array.isArray(frontMatter)) {
    const record = frontMatter as Record<string, unknown>;
    const given = tagOf(record.lang) || tagOf(record.language);
    if (given) return given;
  }
  const sample = text.slice(0, SAMPLE);
  let best = "";
  let most = 0;
  for (const [letters, lang, weight] of SCRIPT_LANGS) {
    const n = (sample.match(letters)?.length ?? 0) * weight;
    // Kana decide for Japanese even where ideographs are more.
    if (lang === "ja" && n > 0) return "ja";
    if (n > most) {
      best = lang;
      most = n;
    }
  }
  return best;
}
