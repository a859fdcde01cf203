// The document's language for the exports: a front matter tag kept when well formed, else a guess from the prose.
import { describe, expect, it } from "vitest";
import { guessLanguage, languageTag } from "../../src/export/documentLanguage";

describe("guessLanguage", () => {
  const CODE = "```js\nconst value = computeTheThing(input, options, callback);\nconsole.log(value);\n```\n";
  const cases: [what: string, text: string, lang: string][] = [
    ["Chinese prose among English code and addresses", `# 安装说明\n\n请先安装依赖，然后运行命令。\n\n${CODE}${CODE}见 https://example.com/a/very/long/address/indeed 和 \`npm run build --production\`。`, "zh"],
    ["Japanese: kana among the Han characters", "# 使い方\n\nこのプログラムは文書を読むためのものです。", "ja"],
    ["Korean", "# 사용법\n\n이 프로그램은 문서를 읽습니다.", "ko"],
    ["Russian", "# Введение\n\nЭто документ на русском языке.", "ru"],
    ["Hebrew", "# שלום\n\nזה מסמך בעברית.", "he"],
    ["Arabic", "# مرحبا\n\nهذه وثيقة باللغة العربية.", "ar"],
    ["German by its common words", "# Einleitung\n\nDas ist nicht die eine Datei, und der Text ist mit den Wörtern.", "de"],
    ["Spanish by its common words", "# Introducción\n\nEl texto es para los lectores y las lectoras, con una lista del autor.", "es"],
    ["English", "# Introduction\n\nThis is the text of the guide, and it is in English for the reader.", "en"],
    ["no letters at all: English", "1 2 3 — 42", "en"],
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
