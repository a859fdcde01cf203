// The exported Word files themselves, unzipped. (The PDF is printed by the desktop program's
// engine; its files are checked in the real window.)
import { rmSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { keepFile, openExportPage, pressExport, scratchFolder, writtenFiles } from "./support/exportPage.mjs";
import { framedPng, pngDataUrl, zipNames, zipPart } from "./support/exportFiles";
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

/** Opens `markdown` as /docs/name, exports it as Word and returns the written file's path here. */
async function exportFile(markdown: string, options: { name?: string; assets?: Record<string, string> } = {}) {
  const name = options.name ?? "doc.md";
  const v = await openExportPage(browser, inject("baseUrl"), {
    bridge: {
      files: { [`/docs/${name}`]: markdown },
      assets: options.assets,
      pending: { paths: [`/docs/${name}`] },
      save: [`/out/${name}.docx`],
    },
  });
  await v.page.locator("#qx-content").waitFor();
  await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成/);
  await pressExport(v.page, "word");
  await expect.poll(() => writtenFiles(v.page).then((f) => f.length), { timeout: 120_000 }).toBe(1);
  const [file] = await writtenFiles(v.page);
  const path = keepFile(folder, `${name}.docx`, file);
  const errors = [...v.errors];
  await v.close();
  return { path, errors };
}

const paragraphs = (n: number) =>
  Array.from(
    { length: n },
    (_, i) => `Paragraph ${i + 1}: the quick brown fox jumps over the lazy dog, twice over.`,
  ).join("\n\n");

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
    const { path, errors } = await exportFile(md, { assets: { "images/far.png": pngDataUrl(framedPng(640, 240)) } });
    expect(errors).toEqual([]);
    const doc = zipPart(path, "word/document.xml");
    const paras = wordParagraphs(doc);
    const styleOf = (text: string) =>
      /<w:pStyle w:val="([^"]+)"/.exec(paras.find((p) => p.text === text)?.xml ?? "")?.[1];
    expect([styleOf("Title one"), styleOf("Section two"), styleOf("Part three")]).toEqual([
      "Heading1",
      "Heading2",
      "Heading3",
    ]);
    const styles = zipPart(path, "word/styles.xml");
    for (const id of ["Heading1", "Heading2", "Heading3"]) expect(styles).toContain(`w:styleId="${id}"`);

    const table = /<w:tbl>[\s\S]*?<\/w:tbl>/.exec(doc)?.[0] ?? "";
    expect(table).toMatch(/<w:shd [^>]*w:fill="F6F8FA"/);
    const codeLines = wordParagraphs(table);
    expect(codeLines.map((p) => p.text)).toEqual(["print('hi')", " ", "x = 1"]);
    for (const line of codeLines) expect(line.xml).toMatch(/w:ascii="Consolas"/);

    const indentOf = (t: string) => paras.find((p) => p.text.trim() === t)?.indent;
    expect(["level one", "level two", "level three"].map(indentOf)).toEqual(["720", "1080", "1440"]);
    const levelOf = (t: string) =>
      /<w:ilvl w:val="(\d)"\/>/.exec(paras.find((p) => p.text.trim() === t)?.xml ?? "")?.[1];
    expect(["level one", "level two", "level three"].map(levelOf)).toEqual(["0", "1", "2"]);

    const extents = [...doc.matchAll(/<wp:extent cx="(\d+)" cy="(\d+)"\/>/g)].map((m) => [
      Number(m[1]) / 9525,
      Number(m[2]) / 9525,
    ]);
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
    const { path } = await exportFile("", { name: "empty.md" });
    const doc = zipPart(path, "word/document.xml");
    const body = /<w:body>([\s\S]*)<\/w:body>/.exec(doc)?.[1] ?? "";
    const paras = wordParagraphs(body);
    expect(paras).toHaveLength(1);
    expect(paras[0].text).toBe("");
  });
});
