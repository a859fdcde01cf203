// A long document is parsed and sanitized a slice at a time: the pieces must add up to the whole.
import { describe, expect, it } from "vitest";
import type { HeadingLog } from "../../src/render/headings";
import { parseInSlices, parseMarkdown } from "../../src/render/parser";
import { renderMarkdown } from "../../src/render";
import { sanitizeHtml } from "../../src/render/sanitize";

const newLog = (): HeadingLog => ({ headings: [], slugCounts: new Map() });

// Documents whose parts reach across blocks: references, footnotes, raw HTML left open over
// Markdown, inline tags left open, repeated headings.
const DOCUMENTS: [string, string][] = [
  ["a reference defined at the end", "# A\n\nsee [the site][s]\n\n## A\n\ntext\n\n[s]: https://example.com\n"],
  ["footnotes", "one[^1] and two[^b]\n\n# Mid\n\nagain[^1]\n\n[^1]: first\n\n[^b]: second\n"],
  [
    "raw HTML open over Markdown",
    "<details>\n<summary>More</summary>\n\n- a\n- b\n\n**bold**\n\n</details>\n\nafter\n",
  ],
  ["nested raw blocks", "<div>\n<div>\n\ninner *em*\n\n</div>\n\nstill inside\n\n</div>\n\n# Out\n"],
  ["an inline tag left open", "para <b>bold\n\nnext para\n\n</b> closed\n\nlast\n"],
  ["a stray closing tag, then an opening one", "</div>\n\n<section>\n\ntext\n\n</section>\n\nend\n"],
  ["void and self-closing tags", "a<br>b\n\n<img src=x.png>\n\n<hr/>\n\n# H\n"],
  [
    "lists, quotes, tables, code",
    "- a\n\n  b\n- c\n\n> q\n> q\n\n| x | y |\n|---|---|\n| 1 | 2 |\n\n```js\nlet a = '<div>';\n```\n",
  ],
];

describe("parseInSlices", () => {
  it.each(DOCUMENTS)("gives, slice by slice, what one parse gives: %s", (_name, text) => {
    const whole = parseMarkdown(text, newLog());
    const slicedLog = newLog();
    const slices = [...parseInSlices(text, slicedLog, 1)].filter((s) => s !== null).map((s) => s.html);
    expect(slices.join("")).toBe(whole);
    // Each slice sanitized alone adds up to the whole sanitized at once.
    expect(slices.map(sanitizeHtml).join("")).toBe(sanitizeHtml(whole));
    const oneLog = newLog();
    parseMarkdown(text, oneLog);
    expect(slicedLog.headings).toEqual(oneLog.headings);
  });

  it("cuts between blocks, and not while raw HTML is open", () => {
    const text = "p1\n\np2\n\n<div>\n\nin\n\n</div>\n\np3\n";
    const slices = [...parseInSlices(text, newLog(), 1)].filter((s) => s !== null).map((s) => s.html);
    expect(slices.length).toBeGreaterThan(3);
    const inside = slices.find((s) => s.includes("<div>"));
    expect(inside).toContain("</div>");
    expect(inside).toContain('<p data-line="7">in</p>');
  });

  it("offers a pause point once the text is read, before the first slice", () => {
    const text = Array.from({ length: 2000 }, (_, i) => `Paragraph ${i} with *emphasis*.`).join("\n\n");
    const items = [...parseInSlices(text, newLog(), Infinity)];
    const firstSlice = items.findIndex((s) => s !== null);
    expect(firstSlice).toBeGreaterThan(0);
    expect(items.slice(firstSlice)).toEqual([{ html: parseMarkdown(text, newLog()), raw: [] }]);
  });

  it("gives one slice for the empty text", () => {
    expect([...parseInSlices("", newLog(), 1)].filter((s) => s !== null)).toEqual([{ html: "", raw: [] }]);
  });
});

describe("the runs of raw HTML in a slice", () => {
  const rawOf = (text: string): string[] =>
    [...parseInSlices(text, newLog(), Infinity)].flatMap((s) =>
      s === null ? [] : s.raw.map(([a, b]) => s.html.slice(a, b).replace(/ data-line="\d+"/g, "")),
    );

  it.each([
    [
      "only the blocks that carry tags",
      "# T\n\n<p align=center><b>x</b></p>\n\n```js\nlet a = '<div>';\n```\n\ntext<br>more\n\nplain\n",
      ["<p align=center><b>x</b></p>\n", "<p>text<br>more</p>\n"],
    ],
    [
      "one run over Markdown inside an open tag",
      "a\n\n<details>\n<summary>S</summary>\n\n- x\n\n</details>\n\nb\n",
      ["<details>\n<summary>S</summary>\n<ul>\n<li>x</li>\n</ul>\n</details>\n"],
    ],
    ["none in code or escaped text", "`<b>` and \\<i>\n\n    <div>\n", []],
    ["the rest of the slice after a tag never closed", "a\n\n<div>\n\nb\n\nc\n", ["<div>\n<p>b</p>\n<p>c</p>\n"]],
  ])("%s", (_name, text, runs) => {
    expect(rawOf(text)).toEqual(runs);
  });

  it("are sanitized alone and the rest left as written", () => {
    const text =
      '<img src=x onerror=alert(1)>\n\n```html\n<script>x</script>\n```\n\n<a href="javascript:x">l</a> *e*\n';
    const root = document.createElement("div");
    return renderMarkdown(text).then((r) => {
      root.innerHTML = r.html;
      expect(root.querySelector("img")?.hasAttribute("onerror")).toBe(false);
      expect(root.querySelector("a")?.hasAttribute("href")).toBe(false);
      expect(root.querySelector("code")?.textContent).toBe("<script>x</script>");
      expect(root.querySelector("em")?.textContent).toBe("e");
    });
  });
});

describe("renderMarkdown of a long document", () => {
  const chapter =
    Array.from({ length: 400 }, (_, i) => `## Part ${i}\n\nText of part ${i} with [a link][l].\n`).join("\n") +
    "\n[l]: https://example.com\n";

  it("gives pieces that add up to its HTML, and the whole outline", async () => {
    const result = await renderMarkdown(chapter);
    expect(result.parts?.length).toBeGreaterThan(1);
    expect(result.parts?.join("")).toBe(result.html);
    expect(result.headings).toHaveLength(400);
    expect(result.html.match(/href="https:\/\/example\.com"/g)).toHaveLength(400);
  });

  it("keeps overlapping renders apart: each result has its own outline, in call order", async () => {
    const other = "# Only\n\n```mermaid\ngraph TD; A-->B\n```\n";
    const order: string[] = [];
    const [long, short] = await Promise.all([
      renderMarkdown(chapter).then((r) => (order.push("long"), r)),
      renderMarkdown(other).then((r) => (order.push("short"), r)),
    ]);
    expect(order).toEqual(["long", "short"]);
    expect(long.headings).toHaveLength(400);
    expect(long.mermaidCount).toBe(0);
    expect(short.headings.map((h) => h.text)).toEqual(["Only"]);
    expect(short.mermaidCount).toBe(1);
  });
});
