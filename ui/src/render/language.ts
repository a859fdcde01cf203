// The language a document is written in, for the article's fonts and the exports' language marks:
// what its front matter says, else a guess from the script of its letters. Never the interface's
// language: an English document read in the Chinese interface is English.

// Scripts that name one language well enough for spelling and hyphenation.
const SCRIPTS: readonly [lang: string, letters: RegExp][] = [
  ["he", /\p{Script=Hebrew}/u],
  ["ar", /\p{Script=Arabic}/u],
  ["ru", /\p{Script=Cyrillic}/u],
  ["el", /\p{Script=Greek}/u],
  ["ja", /[\p{Script=Hiragana}\p{Script=Katakana}]/u],
  ["ko", /\p{Script=Hangul}/u],
  ["zh", /\p{Script=Han}/u],
  ["th", /\p{Script=Thai}/u],
  ["hi", /\p{Script=Devanagari}/u],
];

// Latin script is shared by many languages: their commonest short words tell them apart.
const LATIN_WORDS: readonly [lang: string, words: ReadonlySet<string>][] = [
  ["en", new Set(["the", "and", "of", "to", "is", "in", "that", "with", "for", "this"])],
  ["fr", new Set(["le", "la", "les", "et", "des", "est", "une", "dans", "pour", "que"])],
  ["de", new Set(["der", "die", "das", "und", "ist", "nicht", "mit", "ein", "eine", "den"])],
  ["es", new Set(["el", "los", "las", "y", "es", "una", "para", "con", "del", "por"])],
  ["it", new Set(["il", "di", "che", "è", "per", "non", "una", "della", "gli", "sono"])],
  ["pt", new Set(["o", "os", "e", "do", "da", "não", "uma", "para", "com", "são"])],
  ["nl", new Set(["de", "het", "en", "van", "een", "is", "niet", "dat", "voor", "met"])],
];

/** Letters read for the guess: enough for any document's language, cheap on a large one. */
export const SAMPLE_LENGTH = 20_000;

const LANG_TAG = /^[A-Za-z]{2,3}(?:-[A-Za-z0-9]{1,8})*$/;

function latinLanguage(text: string): string {
  const counts = new Map<string, number>();
  for (const word of text.toLowerCase().match(/\p{L}+/gu) ?? []) {
    for (const [lang, words] of LATIN_WORDS) if (words.has(word)) counts.set(lang, (counts.get(lang) ?? 0) + 1);
  }
  let best = "en";
  let most = 0;
  for (const [lang, n] of counts) if (n > most) [best, most] = [lang, n];
  return best;
}

// What is not prose in Markdown: code blocks and spans, addresses, tags. A Chinese document full
// of code examples is still Chinese.
const NOT_PROSE = [
  /^(`{3,}|~{3,})[^\n]*\n[\s\S]*?^\1[^\n]*$/gm,
  /`[^`\n]*`/g,
  /\b(?:https?|mailto|ftp):[^\s)>\]]*/gi,
  /<[^>\n]*>/g,
];

/** The prose of a Markdown text, as far as a language guess needs it. */
export function proseOf(markdown: string): string {
  return NOT_PROSE.reduce((text, pattern) => text.replace(pattern, " "), markdown.slice(0, SAMPLE_LENGTH * 4));
}

// An ideograph or syllable says about as much as a short word of letters: a Chinese README with
// English names in it is Chinese.
const SYLLABIC = new Set(["zh", "ja", "ko"]);
const SYLLABIC_WEIGHT = 3;

/**
 * The language of a Markdown text, as a BCP 47 tag: the script most of its prose's letters are
 * in, and for Latin letters the language whose common words it has most of ("en" when none
 * stands out). Kana among Han characters is Japanese. "" for a text without letters.
 */
export function guessLanguage(text: string): string {
  const sample = proseOf(text).slice(0, SAMPLE_LENGTH);
  let latin = 0;
  const counts = new Map<string, number>();
  for (const ch of sample) {
    if (!/\p{L}/u.test(ch)) continue;
    if (/\p{Script=Latin}/u.test(ch)) {
      latin++;
      continue;
    }
    const hit = SCRIPTS.find(([, letters]) => letters.test(ch));
    if (hit) counts.set(hit[0], (counts.get(hit[0]) ?? 0) + (SYLLABIC.has(hit[0]) ? SYLLABIC_WEIGHT : 1));
  }
  // Japanese text is mostly Han characters: any fair share of kana makes it Japanese.
  const kana = counts.get("ja") ?? 0;
  if (kana > 0 && kana * 10 >= (counts.get("zh") ?? 0)) counts.set("ja", kana + (counts.get("zh") ?? 0));
  let best: string | null = null;
  let most = latin;
  for (const [lang, n] of counts) if (n > most) [best, most] = [lang, n];
  if (best === null && latin === 0) return "";
  return best ?? latinLanguage(sample);
}

/** A front matter language value when it is a well-formed tag ("fr", "pt-BR"), else null. */
export function languageTag(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const tag = value.trim().replace(/_/g, "-");
  return LANG_TAG.test(tag) ? tag : null;
}

/**
 * The language of a document: its front matter's `lang` (or `language`) when that is a tag, else
 * the guess from its Markdown text; "" when neither tells.
 */
export function documentLanguage(frontMatterData: unknown, markdown: string): string {
  const record =
    typeof frontMatterData === "object" && frontMatterData !== null && !Array.isArray(frontMatterData)
      ? (frontMatterData as Record<string, unknown>)
      : {};
  return languageTag(record.lang) ?? languageTag(record.language) ?? guessLanguage(markdown);
}
