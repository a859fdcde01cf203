// Documents for the export tests, with the texts a complete export must hold in order: a long
// chapter (figures, long listings, a wide table, a matrix, footnotes) and a document using every
// feature of the viewer.
import { writeFileSync } from "node:fs";
import path from "node:path";

/** A figure drawn larger than any page (1200 × 600), with words at its four corners. */
function figureSvg(n) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="600" viewBox="0 0 1200 600">
  <rect x="4" y="4" width="1192" height="592" fill="#eef4ff" stroke="#0969da" stroke-width="8"/>
  <circle cx="600" cy="300" r="${120 + n * 20}" fill="#ffd33d" stroke="#9a6700" stroke-width="6"/>
  <text x="24" y="60" font-size="40" font-family="DejaVu Sans">TopLeft${n}</text>
  <text x="1176" y="580" font-size="40" font-family="DejaVu Sans" text-anchor="end">BottomRight${n}</text>
</svg>
`;
}

function listing(section, lines) {
  const out = [];
  for (let k = 1; k <= lines; k++) out.push(`    result_${section}_${k} = transform(batch_${k}, weight=${k * 3}, label="row ${k}")  # step ${k}`);
  return out;
}

/**
 * A book chapter: 6 sections of several paragraphs, five SVG figures beside the document, two
 * listings longer than a page (one with a line far wider than the page), a 10-column table, a
 * 3 × 3 matrix, footnotes and a last line. Writes the document and its figures into `dir` and
 * returns the path and the texts expected in order.
 */
export function writeChapter(dir) {
  const md = ["# Chapter 7: Streams and Batches", ""];
  const expected = ["Chapter 7: Streams and Batches"];
  for (let s = 1; s <= 6; s++) {
    const heading = `7.${s} Section on topic ${s}`;
    md.push(`## ${heading}`, "");
    expected.push(heading);
    for (let p = 1; p <= 5; p++) {
      const opening = `Paragraph ${s}.${p} begins`;
      md.push(`${opening} the discussion of how batches move through stage ${s}, why the reader should care about ordering, and what the system guarantees when a stream is cut short by a failure in the middle of its work.${p === 2 ? `[^n${s}]` : ""}`, "");
      expected.push(opening);
    }
    if (s <= 5) {
      writeFileSync(path.join(dir, `figure-${s}.svg`), figureSvg(s));
      md.push(`![Figure ${s}](figure-${s}.svg)`, "", `Caption ${s} describes the figure above.`, "");
      expected.push(`Caption ${s} describes`);
    }
    if (s === 2 || s === 5) {
      md.push("```python", `def pipeline_${s}():`, ...listing(s, 70), `    return "listing ${s} done"`, "```", "");
      expected.push(`def pipeline_${s}():`, `listing ${s} done`);
    }
    if (s === 3) {
      md.push(
        "```text",
        `WideLineStart ${"x".repeat(40)} ${Array.from({ length: 30 }, (_, i) => `w${i}`).join(" ")} ${"y".repeat(60)} WideLineEnd`,
        "```",
        "",
      );
      expected.push("WideLineStart", "WideLineEnd");
      const cols = Array.from({ length: 10 }, (_, i) => `Column${i + 1}`);
      md.push(`| ${cols.join(" | ")} |`, `|${cols.map(() => "---").join("|")}|`);
      for (let r = 1; r <= 4; r++) md.push(`| ${cols.map((c, i) => `cell ${r}-${i + 1} holds several words`).join(" | ")} |`);
      md.push("");
      expected.push("Column1", "Column10", "cell 4-10");
    }
    if (s === 4) {
      md.push("$$", "M = \\begin{pmatrix} 1 & 2 & 3 \\\\ 4 & 5 & 6 \\\\ 7 & 8 & 9 \\end{pmatrix}", "$$", "", "After the matrix the text goes on.", "");
      // A formula far wider than the page: it cannot wrap, so it must shrink.
      md.push("$$", Array.from({ length: 40 }, (_, i) => `x_{${i + 1}}`).join(" + ") + " = T", "$$", "");
      expected.push("After the matrix", "x39 + x40 = T");
    }
  }
  md.push("The chapter ends here with its last line.", "");
  expected.push("The chapter ends here with its last line.");
  for (let s = 1; s <= 6; s++) md.push(`[^n${s}]: Footnote ${s} of the chapter.`, "");
  expected.push("Footnote 1 of the chapter.", "Footnote 6 of the chapter.");
  const file = path.join(dir, "chapter.md");
  writeFileSync(file, md.join("\n"));
  // The notes come under a heading of their own.
  return { file, expected, headings: [...expected.filter((t) => /^(Chapter 7|7\.\d)/.test(t)), "Footnotes"] };
}

/**
 * A document with every feature: front matter, formulas, code, a diagram, callouts, a table,
 * tasks, a missing image (its placeholder box), links and footnotes.
 */
export function writeFeatures(dir) {
  const md = [
    "---",
    "title: Feature Document Title",
    "author: Ada Example",
    "---",
    "",
    "# Features",
    "",
    "Opening paragraph with a [web link](https://example.com/docs) and a note.[^a]",
    "",
    "## Formulas",
    "",
    "Inline $e^{i\\pi}+1=0$ stays inline.",
    "",
    "$$",
    "\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}",
    "$$",
    "",
    "## Code",
    "",
    "```js",
    "console.log('code line here');",
    "```",
    "",
    "## Diagram",
    "",
    "```mermaid",
    "graph LR; A[Start node] --> B[End node]",
    "```",
    "",
    "## Callouts",
    "",
    "> [!NOTE]",
    "> Callout body text.",
    "",
    "> A plain quote line.",
    "",
    "## Table",
    "",
    "| Key | Value |",
    "|-----|------:|",
    "| alpha | 1 |",
    "",
    "## Tasks",
    "",
    "- [x] Done task",
    "- [ ] Open task",
    "",
    "## Missing picture",
    "",
    "![Not there](missing-picture.png)",
    "",
    "Text after the missing picture.",
    "",
    "## Last section",
    "",
    "Final paragraph of the feature document.",
    "",
    "[^a]: The footnote text of the feature document.",
    "",
  ];
  const file = path.join(dir, "features.md");
  writeFileSync(file, md.join("\n"));
  const expected = [
    "Features",
    "Opening paragraph",
    "Formulas",
    "stays inline",
    "Code",
    "code line here",
    "Diagram",
    "Start node",
    "Callouts",
    "Callout body text.",
    "A plain quote line.",
    "Table",
    "alpha",
    "Tasks",
    "Done task",
    "Open task",
    "Missing picture",
    "Text after the missing picture.",
    "Last section",
    "Final paragraph of the feature document.",
    "The footnote text of the feature document.",
  ];
  const headings = ["Features", "Formulas", "Code", "Diagram", "Callouts", "Table", "Tasks", "Missing picture", "Last section", "Footnotes"];
  return { file, expected, headings };
}

// Words of each script for the long link-heavy documents; the Latin one carries "fi" and "ffi",
// which fonts print as ligatures.
const SCRIPTS = {
  en: { lang: "en", section: "Section", link: "link", words: ["the significance of", "an efficient office", "reading finished pages", "with a final word"] },
  zh: { lang: "zh", section: "第", link: "网页", words: ["一个网页的说明", "这是中文文本", "我们阅读文档", "每一段都有链接"] },
  ja: { lang: "ja", section: "第", link: "リンク", words: ["日本語の文書です", "ひらがなとカタカナ", "各段落にリンクがある", "最後の言葉"] },
  he: { lang: "he", section: "פרק", link: "קישור", words: ["זהו טקסט בעברית", "אנחנו קוראים מסמך", "בכל פסקה יש קישור", "והמילה האחרונה"] },
  ar: { lang: "ar", section: "القسم", link: "رابط", words: ["هذا نص باللغة العربية", "نحن نقرأ المستند", "في كل فقرة رابط", "والكلمة الأخيرة"] },
};

// Methods of a narrow-column table: a cell broken inside a word would print "DELE" and "TE".
export const TABLE_WORDS = ["DELETE", "POST", "PATCH", "OPTIONS"];

// An address too long for any column: the table still fits the page.
export const LONG_ADDRESS = `https://example.com/${"averyveryverylongpathsegment/".repeat(8)}end`;

// The text of that row's last cell, which a table too wide for the page would cut off.
export const LAST_CELL = "lastcellword";

function apiTable() {
  const rows = ["| Method | Path | Status | Scope | Since | Notes | Owner | Description |", "|---|---|---|---|---|---|---|---|"];
  for (const m of TABLE_WORDS) {
    rows.push(`| ${m} | /v2/items/{id} | 200 | write:items | 1.4 | idempotent retry allowed | platform | ${m} changes the item named by its identifier and answers with the new version |`);
  }
  rows.push(`| GET | ${LONG_ADDRESS} | 200 | read | 1.0 | fits | platform | ${LAST_CELL} |`);
  return [...rows, ""];
}

/**
 * A long README in one script (`en`, `zh`, `ja`, `he` or `ar`): `sections` headings (every tenth a
 * level-2 chapter, the rest level 3) each followed by a paragraph with `linksPer` web links;
 * the language in its front matter when `lang` is set, and a narrow-column table in the
 * English one. Returns the path, the heading texts in order, the web links and the language.
 */
export function writeScriptReadme(dir, script, { sections = 300, linksPer = 3, lang = true } = {}) {
  const s = SCRIPTS[script];
  const md = lang ? ["---", `lang: ${s.lang}`, "---", ""] : [];
  const headings = [];
  const links = [];
  if (script === "en") {
    md.push(...apiTable());
    links.push(LONG_ADDRESS);  // written bare, it is a link too
  }
  for (let n = 1; n <= sections; n++) {
    const heading = `${s.section} ${n} ${s.words[n % s.words.length]}`;
    md.push(`${n % 10 === 1 ? "##" : "###"} ${heading}`, "");
    headings.push(heading);
    const body = [];
    for (let k = 1; k <= linksPer; k++) {
      const href = `https://example.com/${script}/${n}/${k}`;
      body.push(`${s.words[(n + k) % s.words.length]} [${s.link} ${n}.${k}](${href})`);
      links.push(href);
    }
    md.push(`${body.join(" ")} ${s.words[(n + 3) % s.words.length]}.`, "");
  }
  const file = path.join(dir, `readme-${script}.md`);
  writeFileSync(file, md.join("\n"));
  return { file, headings, links, lang: s.lang };
}
