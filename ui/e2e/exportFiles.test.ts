// The exported files themselves: PDF pages read with pdfinfo and pdftoppm, the .docx unzipped.
import { rmSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { keepFile, openExportPage, pressExport, printCount, scratchFolder, writtenFiles } from "./support/exportBridge.mjs";
import { darkPixels, framedPng, pdfInfo, pngDataUrl, renderPage, zipNames, zipPart } from "./support/exportFiles";
import { statusText } from "./support/viewer";

let browser: Browser;
let folder: string;
beforeAll(async () => {
  browser = await launchChromium();
  folder = scratchFolder("quex-export-files-");
});
afterAll(async () => {
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

/** Opens `markdown` as /docs/name, exports it with one button and returns the written file's path here. */
async function exportFile(
  markdown: string,
  button: "pdf" | "word",
  options: { theme?: "light" | "dark"; name?: string; assets?: Record<string, string> } = {},
) {
  const name = options.name ?? "doc.md";
  const ext = button === "pdf" ? "pdf" : "docx";
  const v = await openExportPage(browser, inject("baseUrl"), {
    theme: options.theme,
    bridge: {
      files: { [`/docs/${name}`]: markdown },
      assets: options.assets,
      open: [`/docs/${name}`],
      save: [`/out/${name}.${ext}`],
    },
  });
  await v.page.locator("#qx-content").waitFor();
  await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成/);
  const layout = await v.page.evaluate(measureLayout);
  await pressExport(v.page, button);
  await expect.poll(() => writtenFiles(v.page).then((f) => f.length), { timeout: 120_000 }).toBe(1);
  const [file] = await writtenFiles(v.page);
  const path = keepFile(folder, `${options.theme ?? "light"}-${name}.${ext}`, file);
  const printed = await printCount(v.page);
  const errors = [...v.errors];
  await v.close();
  return { path, layout, printed, errors };
}

// In the page: the PDF's layout width W, page height P and total height H, measured here on a copy
// of the article at W (an oracle independent of the export's own code).
function measureLayout() {
  const content = document.getElementById("qx-content");
  if (!content) throw new Error("no article");
  const w = Math.min(1100, Math.max(620, Math.round(content.getBoundingClientRect().width) || 746));
  const box = document.createElement("div");
  box.style.cssText = `width:${w}px;padding:0;position:absolute;left:-99999px;top:0`;
  box.appendChild(content.cloneNode(true));
  document.body.appendChild(box);
  const h = box.scrollHeight + 8;
  box.remove();
  return { W: w, P: Math.floor((1075 * w) / 746), H: h };
}

/** Pages of a document without atomic blocks: full pages of P, a last remainder over 2 px. */
function plainPageCount(H: number, P: number): number {
  return Math.ceil((H - 2) / P);
}

const A4 = "595.5 x 842.25 pts (A4)";
const paragraphs = (n: number) => Array.from({ length: n }, (_, i) => `Paragraph ${i + 1}: the quick brown fox jumps over the lazy dog, twice over.`).join("\n\n");

describe("PDF", () => {
  it("writes A4 pages whose first page shows the content inside white margins", async () => {
    const md = `# PDF facts\n\n${paragraphs(12)}\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n$$\n\\int_0^1 x\\,dx\n$$\n`;
    const { path, printed, errors } = await exportFile(md, "pdf");
    expect(printed).toBe(0);
    expect(errors).toEqual([]);
    const info = pdfInfo(path);
    expect(info.pages).toBeGreaterThanOrEqual(1);
    expect(info.sizes).toEqual(Array(info.pages).fill(A4));
    const page = renderPage(path, 1, 96);
    expect([page.width, page.height]).toEqual([794, 1123]);
    expect(darkPixels(page, { x0: 24, y0: 24, x1: 770, y1: 1099 })).toBeGreaterThan(2000);
    expect(darkPixels(page, { x0: 0, y0: 0, x1: 794, y1: 22 })).toBe(0);
    expect(darkPixels(page, { x0: 0, y0: 0, x1: 22, y1: 1123 })).toBe(0);
  });

  it("cuts a long document into full pages and joins the two drawings across 9000 px", async () => {
    const { path, layout, printed } = await exportFile(`# Long\n\n${paragraphs(260)}\n`, "pdf");
    expect(printed).toBe(0);
    expect(layout.H).toBeGreaterThan(9000);
    const info = pdfInfo(path);
    expect(info.pages).toBe(plainPageCount(layout.H, layout.P));
    expect(info.sizes.every((s) => s === A4)).toBe(true);
    // The page holding the 9000 px boundary has text just above and just below it.
    const k = Math.floor(9000 / layout.P);
    const page = renderPage(path, k + 1, 96);
    const boundaryRow = Math.round(24 + ((9000 - k * layout.P) * 746) / layout.W);
    expect(darkPixels(page, { x0: 24, y0: boundaryRow - 120, x1: 770, y1: boundaryRow })).toBeGreaterThan(200);
    expect(darkPixels(page, { x0: 24, y0: boundaryRow, x1: 770, y1: boundaryRow + 120 })).toBeGreaterThan(200);
  });

  it("shows the light look in the dark theme", async () => {
    const { path } = await exportFile(`# Dark screen\n\n${paragraphs(6)}\n\n> quoted\n\n\`\`\`js\nlet a = 1;\n\`\`\`\n`, "pdf", { theme: "dark" });
    const page = renderPage(path, 1, 48);
    const mean = page.pixels.reduce((s, p) => s + p, 0) / page.pixels.length;
    expect(mean).toBeGreaterThan(235);
    expect(darkPixels(page, { x0: 0, y0: 0, x1: page.width, y1: page.height }, 90)).toBeGreaterThan(300);
  });
});

describe("PDF of documents the blank-chunk rule used to refuse", () => {
  // Grows a spacer until H lands where the case needs it; the spacer is plain sanitised HTML.
  async function sized(tail: string, wantedH: (H: number) => number) {
    const probe = (px: number) => `# Edge\n\n<div style="height:${px}px"></div>\n\n${tail}`;
    const first = await exportFile(probe(8000), "pdf", { name: "probe.md" });
    const spacer = 8000 + wantedH(first.layout.H) - first.layout.H;
    return exportFile(probe(spacer), "pdf", { name: "edge.md" });
  }

  it("a last chunk holding only the bottom padding", async () => {
    const { path, layout, printed } = await sized("Last words.\n", () => 9000 + 20);
    expect(layout.H).toBe(9020);
    expect(printed).toBe(0);
    expect(pdfInfo(path).pages).toBe(plainPageCount(layout.H, layout.P));
  });

  it("a last chunk whose ink lies right of the first 100 px", async () => {
    const tail = '<div style="text-align:right">right one<br>right two<br>right three<br>right four</div>\n';
    // Four lines (about 102 px) and 40 px of padding and allowance: the lines start below 9000 px,
    // so the last chunk holds only them.
    const { path, layout, printed } = await sized(tail, () => 9160);
    expect(printed).toBe(0);
    expect(layout.H).toBe(9160);
    const info = pdfInfo(path);
    expect(info.pages).toBe(plainPageCount(layout.H, layout.P));
    const k = Math.floor(9000 / layout.P);
    const page = renderPage(path, k + 1, 96);
    const boundaryRow = Math.round(24 + ((9000 - k * layout.P) * 746) / layout.W);
    expect(darkPixels(page, { x0: 24, y0: boundaryRow, x1: 400, y1: page.height })).toBe(0);
    expect(darkPixels(page, { x0: 400, y0: boundaryRow, x1: 770, y1: page.height })).toBeGreaterThan(100);
  });
});

const ENTITIES: Record<string, string> = { "&lt;": "<", "&gt;": ">", "&quot;": '"', "&apos;": "'", "&amp;": "&" };

// The paragraphs of document.xml, each with its text, left indent and raw XML.
function wordParagraphs(xml: string): { text: string; indent: string | null; xml: string }[] {
  return [...xml.matchAll(/<w:p[ >][\s\S]*?<\/w:p>|<w:p\/>/g)].map(([p]) => ({
    text: [...p.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)]
      .map((m) => m[1].replace(/&(lt|gt|quot|apos|amp);/g, (e) => ENTITIES[e]))
      .join(""),
    indent: /<w:ind w:left="(\d+)"/.exec(p)?.[1] ?? null,
    xml: p,
  }));
}

describe("Word", () => {
  const image = pngDataUrl(framedPng(1200, 600));
  const md = [
    "# Title one",
    "## Section two",
    "### Part three",
    "",
    "Text with **bold**.",
    "",
    "```python",
    "print('hi')",
    "",
    "x = 1",
    "```",
    "",
    "- level one",
    "  - level two",
    "    - level three",
    "",
    `![wide](${image})`,
    "",
    "> [!NOTE]",
    ">",
    "> A note body.",
    "",
    "$$",
    "\\frac{a}{b}",
    "$$",
    "",
    // A document image far below the visible part: the page loads it lazily, so it has not
    // loaded it yet when the export runs.
    paragraphs(150),
    "",
    "![far](images/far.png)",
    "",
  ].join("\n");

  it("maps headings, the code box, list indents, wide images and the callout", async () => {
    const { path, errors } = await exportFile(md, "word", { assets: { "images/far.png": pngDataUrl(framedPng(640, 240)) } });
    expect(errors).toEqual([]);
    const doc = zipPart(path, "word/document.xml");
    const paras = wordParagraphs(doc);
    const styleOf = (text: string) => /<w:pStyle w:val="([^"]+)"/.exec(paras.find((p) => p.text === text)?.xml ?? "")?.[1];
    expect([styleOf("Title one"), styleOf("Section two"), styleOf("Part three")]).toEqual(["Heading1", "Heading2", "Heading3"]);
    const styles = zipPart(path, "word/styles.xml");
    for (const id of ["Heading1", "Heading2", "Heading3"]) expect(styles).toContain(`w:styleId="${id}"`);

    const table = /<w:tbl>[\s\S]*?<\/w:tbl>/.exec(doc)?.[0] ?? "";
    expect(table).toMatch(/<w:shd [^>]*w:fill="F6F8FA"/);
    const codeLines = wordParagraphs(table);
    expect(codeLines.map((p) => p.text)).toEqual(["print('hi')", " ", "x = 1"]);
    for (const line of codeLines) expect(line.xml).toMatch(/w:ascii="Consolas"/);

    const indentOf = (t: string) => paras.find((p) => p.text.trim() === t)?.indent;
    expect(["• level one", "• level two", "• level three"].map(indentOf)).toEqual(["360", "720", "1080"]);

    const extents = [...doc.matchAll(/<wp:extent cx="(\d+)" cy="(\d+)"\/>/g)].map((m) => [Number(m[1]) / 9525, Number(m[2]) / 9525]);
    expect(extents).toContainEqual([560, 280]);

    const title = paras.find((p) => p.text.includes("Note") && /<w:b\/>/.test(p.xml) && p.xml.includes("<w:pBdr>"));
    const rule = /<w:left [^>]*\/>/.exec(title?.xml ?? "")?.[0] ?? "";
    for (const a of ['w:val="single"', 'w:color="0969DA"', 'w:sz="18"', 'w:space="8"']) expect(rule).toContain(a);
    expect(paras.find((p) => p.text.trim() === "A note body.")?.indent).toBe("240");

    // An image not loaded yet still gets its own proportions.
    expect(extents).toContainEqual([560, 210]);

    // The display formula is a Word equation, not a picture: two pictures in all, each in the package.
    expect(doc).toContain("<m:oMathPara>");
    expect(extents).toHaveLength(2);
    const media = zipNames(path).filter((n) => n.startsWith("word/media/"));
    expect(media).toHaveLength(2);
  });

  it("gives an empty document one empty paragraph", async () => {
    const { path } = await exportFile("", "word", { name: "empty.md" });
    const doc = zipPart(path, "word/document.xml");
    const body = /<w:body>([\s\S]*)<\/w:body>/.exec(doc)?.[1] ?? "";
    const paras = wordParagraphs(body);
    expect(paras).toHaveLength(1);
    expect(paras[0].text).toBe("");
  });
});
