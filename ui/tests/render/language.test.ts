// The document's language, for the article and the exports: a front matter tag kept when well
// formed, else a guess from the prose; never the interface's language.
import { describe, expect, it } from "vitest";
import { documentLanguage, guessLanguage, languageTag } from "../../src/render/language";

describe("guessLanguage", () => {
  const CODE = "```js\nconst value = computeTheThing(input, options, callback);\nconsole.log(value);\n```\n";
  const cases: [what: string, text: string, lang: string][] = [
    [
      "Chinese prose among English code and addresses",
      `# 安装说明\n\n请先安装依赖，然后运行命令。\n\n${CODE}${CODE}见 https://example.com/a/very/long/address/indeed 和 \`npm run build --production\`。`,
      "zh",
    ],
    ["Japanese: kana among the Han characters", "# 使い方\n\nこのプログラムは文書を読むためのものです。", "ja"],
    ["Korean", "# 사용법\n\n이 프로그램은 문서를 읽습니다.", "ko"],
    ["Russian", "# Введение\n\nЭто документ на русском языке.", "ru"],
    ["Hebrew", "# שלום\n\nזה מסמך בעברית.", "he"],
    ["Arabic", "# مرحبا\n\nهذه وثيقة باللغة العربية.", "ar"],
    [
      "German by its common words",
      "# Einleitung\n\nDas ist nicht die eine Datei, und der Text ist mit den Wörtern.",
      "de",
    ],
    [
      "Spanish by its common words",
      "# Introducción\n\nEl texto es para los lectores y las lectoras, con una lista del autor.",
      "es",
    ],
    ["English", "# Introduction\n\nThis is the text of the guide, and it is in English for the reader.", "en"],
    [
      "English with a Chinese name in it",
      "This long English paragraph mentions 北京 once and goes on in English for a good while.",
      "en",
    ],
    [
      "Chinese with English words and code spans",
      "安装方法：运行 `npm install quex` 然后打开 README 文件查看说明。",
      "zh",
    ],
    ["Korean with one Han character", "이것은 한국어 문서입니다. 漢字 하나.", "ko"],
    ["Hebrew around a Latin name", "זהו טקסט בעברית API", "he"],
    ["no letters at all: unknown", "1 2 3 — 42 ✓", ""],
  ];
  for (const [what, text, lang] of cases) it(what, () => expect(guessLanguage(text)).toBe(lang));
});

describe("languageTag", () => {
  const cases: [value: unknown, tag: string | null][] = [
    ["fr", "fr"],
    [" pt_BR ", "pt-BR"],
    ["zh-Hant-TW", "zh-Hant-TW"],
    ["English", null],
    ['en" onload="x', null],
    [42, null],
    [null, null],
  ];
  for (const [value, tag] of cases) it(`${JSON.stringify(value)} → ${tag}`, () => expect(languageTag(value)).toBe(tag));
});

describe("documentLanguage", () => {
  const cases: [what: string, frontMatter: unknown, text: string, lang: string][] = [
    ["front matter lang wins over the script", { lang: "zh-Hant" }, "English text only.", "zh-Hant"],
    ["front matter language", { language: "fr" }, "texte", "fr"],
    ["front matter lang trimmed", { lang: " de " }, "这是中文。", "de"],
    ["a lang that is not a tag is ignored", { lang: "<script>" }, "这是中文。", "zh"],
    ["a lang that is not a text is ignored", { lang: 42 }, "Plain English words for the reader.", "en"],
    ["front matter that is a list", ["lang"], "这是中文。", "zh"],
    ["no front matter, no letters", null, "1234 — 5678", ""],
  ];
  for (const [what, frontMatter, text, lang] of cases)
    it(what, () => expect(documentLanguage(frontMatter, text)).toBe(lang));
});
