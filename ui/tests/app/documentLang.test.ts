// The document's language: its front matter's lang, else its text's script, never the interface's.
import { describe, expect, it } from "vitest";
import { documentLang } from "../../src/app/documentLang";

const CASES: [name: string, frontMatter: unknown, text: string, lang: string | null][] = [
  ["English prose keeps the page's language", null, "The reader won't see a full-width apostrophe.", null],
  ["Chinese prose", null, "这是一个中文文档，它的撇号不应该影响英文。", "zh"],
  ["Chinese with English words and code", null, "安装方法：运行 `npm install quex` 然后打开 README 文件查看说明。", "zh"],
  ["English with a Chinese name in it", null, "This long English paragraph mentions 北京 once and goes on in English for a good while.", null],
  ["Japanese: kanji with kana", null, "これは日本語の文書です。漢字と仮名で書かれています。", "ja"],
  ["Korean", null, "이것은 한국어 문서입니다. 漢字 하나.", "ko"],
  ["front matter wins over the script", { lang: "zh-Hant" }, "English text only.", "zh-Hant"],
  ["front matter lang trimmed", { lang: " de " }, "这是中文。", "de"],
  ["a lang that is not a tag is ignored", { lang: "<script>" }, "这是中文。", "zh"],
  ["a lang that is not a text is ignored", { lang: 42 }, "Plain English.", null],
  ["text without letters", null, "1234 — 5678", null],
];

describe("documentLang", () => {
  it.each(CASES)("%s", (_name, frontMatter, text, lang) => {
    expect(documentLang(frontMatter, text)).toBe(lang);
  });
});
