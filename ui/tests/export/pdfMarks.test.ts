// @vitest-environment jsdom
// What the PDF's finishing is told about the printed copy: where each mark starts in the text
// without white space, every character once, and the document's language.
import { describe, expect, it } from "vitest";

import { collectPdfContent } from "../../src/export/pdf/marks";
import { documentLang } from "../../src/export/pdf/lang";

function article(html: string): HTMLElement {
  const el = document.createElement("article");
  el.innerHTML = html;
  return el;
}

describe("collectPdfContent", () => {
  it("counts each mark's place in characters, white space and silent parts left out", () => {
    const { marks, chars } = collectPdfContent(
      article(`<h1>Intro 𠀀</h1>\n<p>one  two <a href="https://a.example/">link</a></p><button>Copy</button><h2 id="x">Next</h2><a href="#x">back</a>`),
    );
    // "Intro𠀀" is 6 characters (the supplementary ideograph counts once), "onetwo" 6 more.
    expect(marks.map((m) => [m.text, m.at])).toEqual([
      ["Intro 𠀀", 0],
      ["link", 12],
      ["Next", 16],
      ["back", 20],
    ]);
    expect([...chars].sort().join("")).toBe([...new Set("Intro 𠀀\nonetwolinkNextback")].sort().join(""));
  });
});

describe("documentLang", () => {
  const cases: [string, unknown, string, string][] = [
    ["front matter lang", { lang: "pt_BR" }, "text", "pt-BR"],
    ["front matter language", { language: "fr" }, "texte", "fr"],
    ["a malformed tag is not written", { lang: "en us!" }, "", ""],
    ["Chinese ideographs", null, "这是中文文本 with a few words", "zh"],
    ["kana among ideographs", null, "日本語の文書です漢字漢字漢字", "ja"],
    ["Hebrew", null, "זהו טקסט בעברית API", "he"],
    ["Arabic", null, "هذا نص باللغة العربية", "ar"],
    ["Latin", null, "Plain English words", "en"],
    ["no letters at all", null, "1234 — ✓", ""],
  ];
  for (const [name, frontMatter, text, lang] of cases) {
    it(name, () => expect(documentLang(frontMatter, text)).toBe(lang));
  }
});
