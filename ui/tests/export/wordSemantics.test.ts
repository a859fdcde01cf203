// What Word and LibreOffice read as meaning, from the packed file: hyperlinks and bookmarks,
// footnotes, lists and their numbering, right-to-left paragraphs, alt text, table heads, properties.
import { describe, expect, it } from "vitest";
import { Packer } from "docx";
import { renderInPage } from "../../src/render";
import { convertContent } from "../../src/export/word/convertToDocx";
import { coreProperties, propertyParts, wordDocument } from "../../src/export/word/document";
import { bookmarkName } from "../../src/export/word/references";
import { all, attr, fakeDeps, first, text, TINY_PNG } from "./wordXml";
import { readZip } from "./zip";

const xml = (entries: Map<string, Buffer>, name: string) =>
  new DOMParser().parseFromString(entries.get(name)?.toString("utf8") ?? "<missing/>", "application/xml")
    .documentElement;

/** Renders Markdown as the viewer does and converts it; the parts as XML roots. */
async function wordOf(markdown: string) {
  const article = document.createElement("article");
  article.innerHTML = (await renderInPage(markdown)).html;
  const entries = readZip(
    new Uint8Array(await Packer.toBuffer(wordDocument(await convertContent(article, fakeDeps())))),
  );
  const body = xml(entries, "word/document.xml");
  const paragraphs = all(body, "w:p");
  return {
    entries,
    body,
    paragraphs,
    byText: (t: string) => paragraphs.find((p) => text(p).trim() === t) ?? null,
    rels: xml(entries, "word/_rels/document.xml.rels"),
    numbering: xml(entries, "word/numbering.xml"),
    footnotes: xml(entries, "word/footnotes.xml"),
  };
}

describe("links", () => {
  const DOC = [
    "# Intro",
    "",
    "## Set-up: 2 steps",
    "",
    "See [the web](https://example.com/a?b=1&c=2), [set-up](#set-up-2-steps), [nowhere](#missing) and [other](other.md#part).",
    "",
  ].join("\n");

  it("web and relative links are hyperlinks to outside relationships; # links go to a bookmark at their heading", async () => {
    const w = await wordOf(DOC);
    const links = all(w.body, "w:hyperlink");
    const target = (id: string | null) => all(w.rels, "Relationship").find((r) => r.getAttribute("Id") === id) ?? null;
    const external = links.filter((l) => l.getAttribute("r:id"));
    const address = (l: Element) => {
      const rel = target(l.getAttribute("r:id"));
      const anchor = l.getAttribute("w:anchor");
      return [rel?.getAttribute("Target") + (anchor ? `#${anchor}` : ""), rel?.getAttribute("TargetMode")];
    };
    expect(external.map((l) => [text(l), ...address(l)])).toEqual([
      ["the web", "https://example.com/a?b=1&c=2", "External"],
      ["other", "other.md#part", "External"],
    ]);
    const internal = links.filter((l) => !l.getAttribute("r:id"));
    expect(internal.map((l) => text(l))).toEqual(["set-up"]);
    const anchor = internal[0].getAttribute("w:anchor");
    // The bookmark sits in the heading the link points at.
    const heading = w.byText("Set-up: 2 steps");
    expect(heading && all(heading, "w:bookmarkStart").map((b) => b.getAttribute("w:name"))).toEqual([anchor]);
    // A link to nothing stays text; nothing else got a bookmark.
    expect(all(w.body, "w:bookmarkStart")).toHaveLength(1);
    expect(links.map(text)).not.toContain("nowhere");
  });

  it("names bookmarks as Word allows: a letter first, letters, digits and underscores, 40 at most, unique", () => {
    const cases: [id: string, taken: string[], name: string][] = [
      ["set-up", [], "set_up"],
      ["2-steps", [], "h_2_steps"],
      ["café-über", [], "cafe_uber"],
      ["日本語", [], "h_"],
      ["intro", ["intro"], "intro_2"],
      ["x".repeat(60), [], "x".repeat(36)],
    ];
    for (const [id, taken, name] of cases) expect(bookmarkName(id, new Set(taken)), id).toBe(name);
  });
});

describe("footnotes", () => {
  it("references become Word footnotes holding the note; the notes are not written again at the end", async () => {
    const w = await wordOf(
      "Claim one[^a] and two[^b], one again[^a].\n\n[^a]: First *note* with [a link](https://example.com).\n[^b]: Second note.\n",
    );
    const refs = all(w.body, "w:footnoteReference").map((r) => r.getAttribute("w:id"));
    expect(refs).toHaveLength(3);
    expect(new Set(refs).size).toBe(3);
    const notes = all(w.footnotes, "w:footnote").filter((n) => refs.includes(n.getAttribute("w:id")));
    expect(notes.map((n) => text(n).trim())).toEqual([
      "First note with a link.",
      "Second note.",
      "First note with a link.",
    ]);
    // The note keeps its formatting and link, and has no way back (Word has its own).
    expect(first(notes[0], "w:i")).not.toBeNull();
    expect(all(notes[0], "w:hyperlink")).toHaveLength(1);
    expect(text(w.body)).not.toContain("↩");
    expect(text(w.body)).not.toContain("Second note");
  });
});

describe("lists", () => {
  /** A paragraph's list: its numbering instance's abstract definition, level, format and start. */
  function listOf(w: Awaited<ReturnType<typeof wordOf>>, p: Element | null) {
    if (!p || !first(p, "w:numPr")) return null;
    const numId = attr(p, "w:numId", "w:val");
    const level = attr(p, "w:ilvl", "w:val");
    const num = all(w.numbering, "w:num").find((n) => n.getAttribute("w:numId") === numId);
    const abstractId = num && attr(num, "w:abstractNumId", "w:val");
    const abstract = all(w.numbering, "w:abstractNum").find((a) => a.getAttribute("w:abstractNumId") === abstractId);
    const lvl = abstract && all(abstract, "w:lvl").find((l) => l.getAttribute("w:ilvl") === level);
    const override = num && all(num, "w:lvlOverride").find((o) => o.getAttribute("w:ilvl") === level);
    const start = (override && attr(override, "w:startOverride", "w:val")) ?? (lvl && attr(lvl, "w:start", "w:val"));
    return { numId, level, format: lvl && attr(lvl, "w:numFmt", "w:val"), start };
  }

  it("bulleted and numbered lists with w:numPr, levels by nesting, each ordered list from its own start", async () => {
    const w = await wordOf(
      ["1. one", "   - nested", "     1. deep", "2. two", "", "text", "", "5. five", "6. six", ""].join("\n"),
    );
    const facts = ["one", "nested", "deep", "two", "five", "six"].map((t) => {
      const l = listOf(w, w.byText(t));
      return [t, l?.level, l?.format, l?.start];
    });
    expect(facts).toEqual([
      ["one", "0", "decimal", "1"],
      ["nested", "1", "bullet", "1"],
      ["deep", "2", "decimal", "1"],
      ["two", "0", "decimal", "1"],
      ["five", "0", "decimal", "5"],
      ["six", "0", "decimal", "5"],
    ]);
    // One list each: two and one count on together, five starts a list of its own.
    expect(listOf(w, w.byText("two"))?.numId).toBe(listOf(w, w.byText("one"))?.numId);
    expect(listOf(w, w.byText("five"))?.numId).not.toBe(listOf(w, w.byText("one"))?.numId);
    // No marker is written as text.
    expect(w.paragraphs.map(text).filter((t) => /^(?:\d+\. |• )/.test(t))).toEqual([]);
  });

  it("task items show ☐ or ☑ instead of a bullet; headings and code in an item keep their kind", async () => {
    const w = await wordOf(
      [
        "- [x] done",
        "- [ ] open",
        "",
        "text",
        "",
        "- ## Item heading",
        "",
        "  Body of the item.",
        "",
        "  ```",
        "  code",
        "  ```",
        "",
      ].join("\n"),
    );
    expect(["☑ done", "☐ open"].map((t) => [t, first(w.byText(t) ?? w.body, "w:numPr") !== null])).toEqual([
      ["☑ done", false],
      ["☐ open", false],
    ]);
    const heading = w.byText("Item heading");
    expect(heading && attr(heading, "w:pStyle", "w:val")).toBe("Heading2");
    expect(heading && first(heading, "w:numPr")).not.toBeNull();
    expect(attr(w.byText("Body of the item.") ?? w.body, "w:ind", "w:left")).toBe("720");
    const code = all(w.body, "w:tbl").find((t) => text(t) === "code");
    expect(code && attr(code, "w:tblInd", "w:w")).toBe("720");
  });
});

describe("right to left", () => {
  it("Hebrew and Arabic paragraphs, headings, items and cells get w:bidi and their runs w:rtl; English ones neither", async () => {
    const w = await wordOf(
      [
        "# כותרת",
        "",
        "שלום עולם, זו פסקה.",
        "",
        "مرحبا بالعالم.",
        "",
        "- פריט",
        "",
        "| עמודה |",
        "|---|",
        "| תא |",
        "",
        "Plain English.",
      ].join("\n"),
    );
    const facts = ["כותרת", "שלום עולם, זו פסקה.", "مرحبا بالعالم.", "פריט", "עמודה", "תא", "Plain English."].map(
      (t) => {
        const p = w.byText(t);
        return [
          t,
          p !== null && first(p, "w:bidi") !== null,
          p !== null && all(p, "w:r").every((r) => first(r, "w:rtl") !== null),
        ];
      },
    );
    expect(facts).toEqual([
      ["כותרת", true, true],
      ["שלום עולם, זו פסקה.", true, true],
      ["مرحبا بالعالم.", true, true],
      ["פריט", true, true],
      ["עמודה", true, true],
      ["תא", true, true],
      ["Plain English.", false, false],
    ]);
    // The Hebrew table runs from the right.
    expect(all(w.body, "w:tbl").map((t) => first(t, "w:bidiVisual") !== null)).toEqual([true]);
  });
});

describe("pictures and tables", () => {
  it("an image carries its alt text as the drawing's description", async () => {
    const w = await wordOf(`![A red & "quoted" chart](${TINY_PNG})\n`);
    expect(attr(w.body, "wp:docPr", "descr")).toBe('A red & "quoted" chart');
  });

  it("the head row repeats on each page, no row splits, and cells keep their column's alignment", async () => {
    const w = await wordOf(["| L | C | R |", "|:--|:-:|--:|", "| a | b | c |", "| d | e | f |", ""].join("\n"));
    const rows = all(w.body, "w:tr");
    expect(rows.map((r) => [first(r, "w:tblHeader") !== null, first(r, "w:cantSplit") !== null])).toEqual([
      [true, true],
      [false, true],
      [false, true],
    ]);
    expect(first(w.body, "w:bidiVisual")).toBeNull();
    expect(rows.map((r) => all(r, "w:tc").map((c) => attr(c, "w:jc", "w:val")))).toEqual([
      ["left", "center", "right"],
      ["left", "center", "right"],
      ["left", "center", "right"],
    ]);
  });
});

describe("properties", () => {
  it("the core properties hold the title, author and language; none is made up when missing", async () => {
    const info = { title: "A <guide> & more", author: "Ada Lovelace", lang: "he" };
    const entries = readZip(new Uint8Array(await Packer.toBuffer(wordDocument([], info), false, propertyParts(info))));
    const core = xml(entries, "docProps/core.xml");
    const value = (name: string) => first(core, name)?.textContent ?? null;
    expect([value("dc:title"), value("dc:creator"), value("dc:language")]).toEqual([
      "A <guide> & more",
      "Ada Lovelace",
      "he",
    ]);
    // The language also marks the text, for spelling: Hebrew as right-to-left text's language.
    expect(attr(xml(entries, "word/styles.xml"), "w:lang", "w:bidi")).toBe("he");
    const bare = new DOMParser().parseFromString(
      coreProperties({ title: "", author: "", lang: "" }),
      "application/xml",
    );
    expect(Array.from(bare.documentElement.children, (c) => c.tagName)).toEqual([
      "cp:revision",
      "dcterms:created",
      "dcterms:modified",
    ]);
  });
});
