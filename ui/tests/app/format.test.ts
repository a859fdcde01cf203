// Word count, sizes, names and the status and title texts of the viewer.
import { describe, expect, it } from "vitest";
import {
  baseName,
  countCharacters,
  countWords,
  frontMatterTitle,
  hitCountMessage,
  openedStatus,
  openFailedStatus,
  renderDoneStatus,
  shownSize,
  textCounts,
  windowTitle,
} from "../../src/app/format";
import { say, sizeMessage, type Lang } from "../../src/i18n";

const formatSize = (bytes: number, lang: Lang = "zh") => say(lang, sizeMessage(bytes));

describe("countWords", () => {
  const cases: [string, number][] = [
    ["", 0],
    ["Hello, 世界 2024", 4],
    ["café", 1],
    ["naïve", 2],
    ["abc123def", 1],
    ["中文字", 3],
    ["a中b", 3],
    ["   \n\t  ", 0],
    ["привет мир", 0],
    ["ひらがな 한국어", 0],
    ["x-y_z", 3],
    // U+9FA5 is the last counted ideograph, U+9FA6 is outside the range.
    ["\u9fa5\u9fa6", 1],
    ["\u4e00", 1],
    ["---\ntitle: A\n---\n# A", 3],
  ];
  for (const [text, n] of cases) {
    it(`${JSON.stringify(text)} counts ${n}`, () => expect(countWords(text)).toBe(n));
  }
  it("gives the same count on repeated calls", () => {
    expect([countWords("one two"), countWords("one two")]).toEqual([2, 2]);
  });
});

describe("formatSize", () => {
  const cases: [number, string][] = [
    [0, "0.0 KB"],
    [1, "0.0 KB"],
    [52, "0.1 KB"],
    [1536, "1.5 KB"],
    [1_048_576, "1024.0 KB"],
    [1_048_577, "1.0 MB"],
    [10 * 1_048_576, "10.0 MB"],
    [1_572_864, "1.5 MB"],
  ];
  for (const [bytes, text] of cases) {
    it(`${bytes} bytes give ${text}`, () => expect(formatSize(bytes)).toBe(text));
  }
  it("uses the language's decimal mark, grouping and unit names", () => {
    expect(formatSize(1536, "en")).toBe("1.5 KB");
    expect(formatSize(1536, "de")).toBe("1,5 KB");
    expect(formatSize(1_048_576, "en")).toBe("1,024.0 KB");
    expect(formatSize(1_572_864, "fr")).toBe("1,5 Mo");
    expect(formatSize(1536, "ru")).toBe("1,5 КБ");
  });
});

describe("baseName", () => {
  const cases: [string, string][] = [
    ["/home/u/doc.md", "doc.md"],
    ["C:\\Users\\u\\doc.md", "doc.md"],
    ["mixed/dir\\x.md", "x.md"],
    ["plain.md", "plain.md"],
    ["/home/u/", ""],
    ["", ""],
    // File-name bytes that are not UTF-8 arrive escaped and show as U+FFFD.
    ["/home/u/caf\u{10FFE9}.md", "caf\uFFFD.md"],
  ];
  for (const [path, name] of cases) {
    it(`${JSON.stringify(path)} gives ${JSON.stringify(name)}`, () => expect(baseName(path)).toBe(name));
  }
});

describe("status and title texts", () => {
  it("writes the opened status with full-width brackets and comma", () => {
    const opened = openedStatus({ name: "a.md", encoding: "GB18030(gb18030)", size: 1536 });
    expect(say("zh", opened)).toBe("已打开 a.md（GB18030(gb18030)，1.5 KB）");
    expect(say("en", opened)).toBe("Opened a.md (GB18030(gb18030), 1.5 KB)");
  });
  it("writes the failure status with a full-width colon", () => {
    expect(say("zh", openFailedStatus("Desktop only"))).toBe("打开失败：Desktop only");
    expect(say("fr", openFailedStatus("x"))).toBe("Échec de l'ouverture : x");
  });
  it("keeps a brace in a file name as written", () => {
    expect(say("en", openedStatus({ name: "{size}.md", encoding: "UTF-8", size: 0 }))).toBe(
      "Opened {size}.md (UTF-8, 0.0 KB)",
    );
  });
  it("rounds the render time and joins the word count with a middle dot", () => {
    expect(say("zh", renderDoneStatus(12.5, { words: 7, characters: 0 }))).toBe("渲染完成 13ms · 7 字");
    expect(say("zh", renderDoneStatus(0.2, { words: 0, characters: 0 }))).toBe("渲染完成 0ms · 0 字");
    // Chinese figures stay ungrouped, as they always were.
    expect(say("zh", renderDoneStatus(1234, { words: 56789, characters: 0 }))).toBe("渲染完成 1234ms · 56789 字");
  });
  it("groups figures and picks the plural form of the language", () => {
    const cases: [Lang, number, number, string][] = [
      ["en", 62, 1, "Rendered in 62 ms · 1 word"],
      ["en", 1234, 56789, "Rendered in 1,234 ms · 56,789 words"],
      ["de", 1234, 56789, "Gerendert in 1.234 ms · 56.789 Wörter"],
      ["ru", 5, 1, "Отрисовано за 5 мс · 1 слово"],
      ["ru", 5, 3, "Отрисовано за 5 мс · 3 слова"],
      ["ru", 5, 11, "Отрисовано за 5 мс · 11 слов"],
      ["ru", 5, 21, "Отрисовано за 5 мс · 21 слово"],
      ["fr", 5, 0, "Rendu en 5 ms · 0 mot"],
    ];
    for (const [lang, ms, words, text] of cases)
      expect(say(lang, renderDoneStatus(ms, { words, characters: 0 })), lang).toBe(text);
  });
  it("titles an open document and falls back to QUEX", () => {
    expect(windowTitle({ name: "notes.md" })).toBe("notes.md — QUEX");
    expect(windowTitle({ name: "caf\u{10FFE9}.md" })).toBe("caf\uFFFD.md — QUEX");
    expect(windowTitle(null)).toBe("QUEX");
  });
  it("names the folder after the document in folder mode", () => {
    expect(windowTitle({ name: "intro.md" }, "/home/r/book")).toBe("intro.md — book — QUEX");
    expect(windowTitle(null, "/home/r/book")).toBe("book — QUEX");
  });
  it("names a document by its front matter's title, on one line and at most 120 characters", () => {
    const cases: [unknown, string][] = [
      [{ title: "A Study" }, "A Study — book — QUEX"],
      [{ title: "  Two\nlines\t" }, "Two lines — book — QUEX"],
      [{ title: 2027 }, "2027 — book — QUEX"],
      [{ title: "x".repeat(300) }, `${"x".repeat(120)} — book — QUEX`],
      [{ title: "" }, "intro.md — book — QUEX"],
      [{ title: ["a"] }, "intro.md — book — QUEX"],
      [["title"], "intro.md — book — QUEX"],
      [null, "intro.md — book — QUEX"],
    ];
    for (const [data, title] of cases)
      expect(windowTitle({ name: "intro.md" }, "/home/r/book", frontMatterTitle(data)), JSON.stringify(data)).toBe(
        title,
      );
  });
});

describe("the status line's counts and sizes", () => {
  it("counts characters other than spaces, a surrogate pair as one", () => {
    const cases: [string, number][] = [
      ["", 0],
      ["日本語の文章です。", 9],
      ["a b\tc\n", 3],
      ["全角\u3000空白", 4],
      ["😀😀", 2],
    ];
    for (const [text, n] of cases) expect(countCharacters(text), JSON.stringify(text)).toBe(n);
  });
  it("says characters in Japanese, where words are not separated, and words elsewhere", () => {
    const counts = textCounts("これはペンです。 This is a pen.");
    expect(say("ja", renderDoneStatus(5, counts))).toBe("レンダリング完了 5 ms · 19 文字");
    expect(say("en", renderDoneStatus(5, counts))).toBe("Rendered in 5 ms · 4 words");
  });
  it("gives pasted text its own size, as UTF-8 bytes", () => {
    const pasted = "é".repeat(1000); // 2,000 bytes
    const cases: [number, string][] = [
      [shownSize(null, pasted), "2.0 KB"],
      [shownSize(null, "x".repeat(1946)), "1.9 KB"],
      [shownSize({ size: 3 * 1048576 }, pasted), "3.0 MB"],
      [shownSize(null, null), "0.0 KB"],
    ];
    for (const [bytes, text] of cases) expect(formatSize(bytes, "en")).toBe(text);
  });
  it("says one hit and several hits", () => {
    const hits = (lang: Lang, n: number) => say(lang, hitCountMessage(n));
    expect([0, 1, 2].map((n) => hits("en", n))).toEqual(["0 hits", "1 hit", "2 hits"]);
    expect([1, 3, 5].map((n) => hits("ru", n))).toEqual(["1 совпадение", "3 совпадения", "5 совпадений"]);
    expect(hits("fr", 1)).toBe("1 occurrence");
  });
});
