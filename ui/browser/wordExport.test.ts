// A feature document through the Word button: equations, quote structure and a wide table in the .docx.
import { rmSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { keepFile, openExportPage, pressExport, scratchFolder, writtenFiles } from "./support/exportPage.mjs";
import { zipNames, zipPart } from "./support/exportFiles";
import { statusText } from "./support/viewer";

let browser: Browser;
let folder: string;
beforeAll(async () => {
  browser = await launchChromium();
  folder = scratchFolder("quex-word-export-");
});
afterAll(async () => {
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

const TEXT_WIDTH = 11906 - 2 * 1247;

const FEATURES = [
  "---",
  "title: Word features guide",
  "author: Ada",
  "---",
  "",
  "# Word features",
  "",
  "See [the site](https://example.com/), [the table](#a-wide-table) and a note.[^1]",
  "",
  "1. first",
  "   - inner",
  "",
  "שלום עולם, זו פסקה.",
  "",
  "## A wide table",
  "",
  "Euler's identity $e^{i\\pi}+1=0$ and a root $\\sqrt{x^2+y^2}$ inline.",
  "",
  "$$",
  "\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}",
  "$$",
  "",
  "$$",
  "\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix} \\int_0^1 x\\,dx",
  "$$",
  "",
  "$$",
  "\\frac{a",
  "$$",
  "",
  "> ## Quoted heading",
  ">",
  "> A quoted paragraph.",
  ">",
  "> - quoted item",
  ">",
  "> ```js",
  "> let quoted = 1;",
  "> ```",
  ">",
  "> > nested words",
  "",
  "| ID | Name | Description | Qty | Unit price | Status | Owner | Created | Tags | Notes |",
  "|---|---|---|---|---|---|---|---|---|---|",
  "| 1 | Widget | A fairly long description of the item that wraps over lines | 3 | 12.50 | active | alice | 2024-01-01 | red, blue | none |",
  "",
  "```mermaid",
  "graph TD",
  "  A --> B",
  "```",
  "",
  "[^1]: The note's text.",
  "",
].join("\n");

type WordParts = {
  doc: string;
  styles: string;
  rels: string;
  notes: string;
  core: string;
  media: string[];
  errors: string[];
  workers: string[];
};

/** Exports `markdown` with the Word button and returns its main parts and the media names. */
async function exportWord(markdown: string): Promise<WordParts> {
  const v = await openExportPage(browser, inject("baseUrl"), {
    bridge: {
      files: { "/docs/features.md": markdown },
      pending: { paths: ["/docs/features.md"] },
      save: ["/out/features.docx"],
    },
  });
  // The page's workers: "+" when one starts, "-" when it ends.
  const workers: string[] = [];
  v.page.on("worker", (w) => {
    workers.push(`+${w.url()}`);
    w.on("close", () => workers.push(`-${w.url()}`));
  });
  try {
    await v.page.locator("#qx-content").waitFor();
    await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成/);
    // Diagrams are drawn as they come near the screen; the wrapped table puts this one further down.
    await v.page.locator(".mermaid-block").scrollIntoViewIfNeeded();
    await expect.poll(() => v.page.locator(".mermaid-block svg").count(), { timeout: 60_000 }).toBe(1);
    await pressExport(v.page, "word");
    await expect.poll(() => writtenFiles(v.page).then((f) => f.length), { timeout: 120_000 }).toBe(1);
    const [file] = await writtenFiles(v.page);
    const path = keepFile(folder, "features.docx", file);
    return {
      doc: zipPart(path, "word/document.xml"),
      styles: zipPart(path, "word/styles.xml"),
      rels: zipPart(path, "word/_rels/document.xml.rels"),
      notes: zipPart(path, "word/footnotes.xml"),
      core: zipPart(path, "docProps/core.xml"),
      media: zipNames(path).filter((n) => n.startsWith("word/media/")),
      errors: [...v.errors],
      workers,
    };
  } finally {
    await v.close();
  }
}

const ENTITIES: Record<string, string> = { "&lt;": "<", "&gt;": ">", "&quot;": '"', "&apos;": "'", "&amp;": "&" };

/** Every match of an element `name` (not nested in itself) in the XML text. */
const elements = (xml: string, name: string) =>
  [...xml.matchAll(new RegExp(`<${name}(?: [^>]*)?>[\\s\\S]*?</${name}>`, "g"))].map((m) => m[0]);
/** The joined text of the `name` text elements (w:t or m:t) in the XML text. */
const texts = (xml: string, name: string) =>
  [...xml.matchAll(new RegExp(`<${name}(?: [^>]*)?>([^<]*)</${name}>`, "g"))]
    .map((m) => m[1].replace(/&(lt|gt|quot|apos|amp);/g, (e) => ENTITIES[e]))
    .join("");
/** An attribute of the first element `name` in the XML text. */
const attrOf = (xml: string, name: string, attribute: string) =>
  new RegExp(`<${name} [^>]*${attribute}="([^"]*)"`).exec(xml)?.[1] ?? null;
const count = (xml: string, name: string) => xml.split(`<${name}>`).length - 1 + (xml.split(`<${name} `).length - 1);

describe("Word export of a feature document", () => {
  it("writes equations, the quote's blocks, a fitted table and pictures only for the diagram and the broken formula", async () => {
    const { doc, styles, rels, notes, core, media, errors, workers } = await exportWord(FEATURES);
    expect(errors).toEqual([]);
    // The diagram's picture was encoded in a worker, ended by the time the file was written.
    const encoding = workers.filter((w) => w.includes("pictureWorker"));
    expect(encoding.filter((w) => w.startsWith("+")).length).toBeGreaterThan(0);
    expect(encoding.filter((w) => w.startsWith("-")).length).toBe(encoding.filter((w) => w.startsWith("+")).length);
    const paragraphs = elements(doc, "w:p");

    // Links, a note, a list, a Hebrew paragraph and the properties, as Word reads them.
    const links = elements(doc, "w:hyperlink");
    expect(links.map((l) => texts(l, "w:t"))).toEqual(["the site", "the table"]);
    expect(rels).toMatch(/Target="https:\/\/example\.com\/" TargetMode="External"/);
    const anchor = attrOf(links[1], "w:hyperlink", "w:anchor");
    expect(anchor).toBeTruthy();
    expect(doc).toMatch(new RegExp(`<w:bookmarkStart [^>]*w:name="${anchor}"`));
    expect(count(doc, "w:footnoteReference")).toBe(1);
    expect(texts(notes, "w:t")).toContain("The note's text.");
    const item = (t: string) => paragraphs.find((p) => texts(p, "w:t") === t) ?? "";
    expect([attrOf(item("first"), "w:ilvl", "w:val"), attrOf(item("inner"), "w:ilvl", "w:val")]).toEqual(["0", "1"]);
    expect(item("שלום עולם, זו פסקה.")).toContain("<w:bidi/>");
    for (const fact of ["<dc:title>Word features guide</dc:title>", "<dc:creator>Ada</dc:creator>", "<dc:language>"])
      expect(core).toContain(fact);

    // Inline formulas: equations inside the sentence's paragraph.
    const sentence = paragraphs.find((p) => texts(p, "w:t").startsWith("Euler's identity"));
    expect(sentence).toBeDefined();
    if (!sentence) return;
    expect(elements(sentence, "m:oMath").map((m) => texts(m, "m:t"))).toEqual(["eiπ+1=0", "x2+y2"]);
    expect(count(sentence, "m:sSup")).toBeGreaterThan(0);
    expect(count(sentence, "m:rad")).toBe(1);

    // Display formulas: one equation paragraph each, with the expected structures.
    const displays = elements(doc, "m:oMathPara");
    expect(displays).toHaveLength(2);
    for (const kind of ["m:nary", "m:f"]) expect(count(displays[0], kind), kind).toBeGreaterThan(0);
    for (const kind of ["m:d", "m:m", "m:nary"]) expect(count(displays[1], kind), kind).toBeGreaterThan(0);

    // Pictures: the formula KaTeX could not read, and the diagram.
    expect(count(doc, "w:drawing")).toBe(2);
    expect(media).toHaveLength(2);

    // The quote: a heading paragraph, a paragraph, a list item, the code box, a nested paragraph.
    const byText = (t: string) => paragraphs.find((p) => texts(p, "w:t").trim() === t) ?? "";
    expect(attrOf(byText("Quoted heading"), "w:pStyle", "w:val")).toBe("Heading2");
    expect(
      ["Quoted heading", "A quoted paragraph.", "quoted item", "nested words"].map((t) => {
        const p = byText(t);
        const border = elements(p, "w:pBdr")[0] ?? "";
        return [attrOf(p, "w:ind", "w:left"), attrOf(border, "w:left", "w:color")];
      }),
    ).toEqual([
      ["420", "0969DA"],
      ["420", "0969DA"],
      ["1140", "0969DA"],
      ["840", "0969DA"],
    ]);
    const tables = elements(doc, "w:tbl");
    const code = tables.find((t) => texts(t, "w:t") === "let quoted = 1;") ?? "";
    expect(attrOf(code, "w:tblInd", "w:w")).toBe("420");

    // The ten-column table fills the text width with readable columns.
    const grid = (t: string) => [...t.matchAll(/<w:gridCol w:w="(\d+)"/g)].map((m) => Number(m[1]));
    const wide = tables.find((t) => grid(t).length === 10) ?? "";
    expect(grid(wide).reduce((s, w) => s + w, 0)).toBe(TEXT_WIDTH);
    for (const w of grid(wide)) expect(w).toBeGreaterThanOrEqual(600);

    // Heading styles carry outline levels for the navigation pane.
    const h1 = elements(styles, "w:style").find((st) => st.includes('w:styleId="Heading1"')) ?? "";
    expect(attrOf(h1, "w:outlineLvl", "w:val")).toBe("0");
  }, 180_000);
});
