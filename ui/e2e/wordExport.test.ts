// A feature document through the Word button: equations, quote structure and a wide table in the .docx.
import { rmSync } from "node:fs";
import { JSDOM } from "jsdom";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { keepFile, openExportPage, pressExport, scratchFolder, writtenFiles } from "./support/exportBridge.mjs";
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
  "# Word features",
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
].join("\n");

async function exportWord(markdown: string): Promise<{ doc: Document; styles: Document; media: string[]; errors: string[] }> {
  const v = await openExportPage(browser, inject("baseUrl"), {
    bridge: { files: { "/docs/features.md": markdown }, open: ["/docs/features.md"], save: ["/out/features.docx"] },
  });
  try {
    await v.page.locator("#qx-content").waitFor();
    await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成/);
    await expect.poll(() => v.page.locator(".mermaid-block svg").count(), { timeout: 60_000 }).toBe(1);
    await pressExport(v.page, "word");
    await expect.poll(() => writtenFiles(v.page).then((f) => f.length), { timeout: 120_000 }).toBe(1);
    const [file] = await writtenFiles(v.page);
    const path = keepFile(folder, "features.docx", file);
    const parser = new new JSDOM().window.DOMParser();
    const xml = (name: string) => parser.parseFromString(zipPart(path, name), "application/xml");
    return {
      doc: xml("word/document.xml"),
      styles: xml("word/styles.xml"),
      media: zipNames(path).filter((n) => n.startsWith("word/media/")),
      errors: [...v.errors],
    };
  } finally {
    await v.close();
  }
}

const all = (el: Document | Element, name: string) => Array.from(el.getElementsByTagName(name));
const texts = (el: Element, name: string) => all(el, name).map((t) => t.textContent ?? "").join("");

describe("Word export of a feature document", () => {
  it("writes equations, the quote's blocks, a fitted table and pictures only for the diagram and the broken formula", async () => {
    const { doc, styles, media, errors } = await exportWord(FEATURES);
    expect(errors).toEqual([]);
    const paragraphs = all(doc, "w:p").filter((p) => p.parentElement?.tagName === "w:body");

    // Inline formulas: equations inside the sentence's paragraph.
    const sentence = paragraphs.find((p) => texts(p, "w:t").startsWith("Euler's identity"));
    expect(sentence).toBeDefined();
    if (!sentence) return;
    expect(all(sentence, "m:oMath").map((m) => texts(m, "m:t"))).toEqual(["eiπ+1=0", "x2+y2"]);
    expect(all(sentence, "m:sSup").length).toBeGreaterThan(0);
    expect(all(sentence, "m:rad")).toHaveLength(1);

    // Display formulas: one equation paragraph each, with the expected structures.
    const displays = all(doc, "m:oMathPara");
    expect(displays).toHaveLength(2);
    const kinds = (el: Element) => new Set(all(el, "*").map((e) => e.tagName));
    for (const kind of ["m:nary", "m:f"]) expect(kinds(displays[0])).toContain(kind);
    for (const kind of ["m:d", "m:m", "m:nary"]) expect(kinds(displays[1])).toContain(kind);

    // Pictures: the formula KaTeX could not read, and the diagram.
    expect(all(doc, "w:drawing")).toHaveLength(2);
    expect(media).toHaveLength(2);

    // The quote: a heading paragraph, a paragraph, a list item, the code box, a nested paragraph.
    const indentOf = (p: Element) => all(p, "w:ind")[0]?.getAttribute("w:left") ?? null;
    const ruleOf = (p: Element) => all(p, "w:left").find((l) => l.parentElement?.tagName === "w:pBdr")?.getAttribute("w:color") ?? null;
    const byText = (t: string) => paragraphs.find((p) => texts(p, "w:t").trim() === t);
    const heading = byText("Quoted heading");
    expect(heading && all(heading, "w:pStyle")[0]?.getAttribute("w:val")).toBe("Heading2");
    expect(["Quoted heading", "A quoted paragraph.", "• quoted item", "nested words"].map((t) => {
      const p = byText(t);
      return p ? [indentOf(p), ruleOf(p)] : null;
    })).toEqual([
      ["420", "0969DA"],
      ["420", "0969DA"],
      ["780", "0969DA"],
      ["840", "0969DA"],
    ]);
    const tables = all(doc, "w:tbl");
    const code = tables.find((t) => texts(t, "w:t") === "let quoted = 1;");
    expect(code && all(code, "w:tblInd")[0]?.getAttribute("w:w")).toBe("420");

    // The ten-column table fills the text width with readable columns.
    const wide = tables.find((t) => all(t, "w:gridCol").length === 10);
    expect(wide).toBeDefined();
    const grid = all(wide as Element, "w:gridCol").map((g) => Number(g.getAttribute("w:w")));
    expect(grid.reduce((s, w) => s + w, 0)).toBe(TEXT_WIDTH);
    for (const w of grid) expect(w).toBeGreaterThanOrEqual(600);

    // Heading styles carry outline levels for the navigation pane.
    const h1 = all(styles, "w:style").find((s) => s.getAttribute("w:styleId") === "Heading1");
    expect(h1 && all(h1, "w:outlineLvl")[0]?.getAttribute("w:val")).toBe("0");
  }, 180_000);
});
