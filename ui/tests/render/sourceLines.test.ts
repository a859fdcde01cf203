// The source line each rendered block names: front matter before the body, fenced code from its
// first line of code, the viewer's own block renderers, raw HTML left as written.
import { describe, expect, it } from "vitest";
import { rendered } from "./helpers";

// Each element naming a line, as "tag.class:line", in document order.
async function lines(md: string): Promise<string[]> {
  const { root } = await rendered(md);
  return Array.from(root.querySelectorAll("[data-line]"), (el) => {
    const cls = el.classList[0];
    return `${el.localName}${cls ? `.${cls}` : ""}:${el.getAttribute("data-line")}`;
  });
}

describe("source lines of rendered blocks", () => {
  const cases: [string, string, string[]][] = [
    ["paragraphs and headings", "# A\n\ntext\nmore\n\n## B", ["h1:1", "p:3", "h2:6"]],
    ["after front matter", "---\ntitle: x\nn: 1\n---\n# A\n\nb", ["h1:5", "p:7"]],
    ["lists and their items", "- a\n- b\n\n1. c", ["ul:1", "li:1", "li:2", "ol:4", "li:4"]],
    [
      "fenced code from its first line of code, indented code from its own",
      "```js\nx\n```\n\n    y",
      ["div.code-block:2", "div.code-block:5"],
    ],
    ["a diagram", "text\n\n```mermaid\ngraph TD\n```", ["p:1", "div.mermaid-block:4"]],
    ["a formula", "$$\nx\n$$", ["div.math-block:1"]],
    ["a callout, its later paragraphs", "> [!NOTE]\n> body\n>\n> more", ["div.callout:1", "p:4"]],
    ["a quote and a rule", "> q\n\n---", ["blockquote:1", "p:1", "hr:3"]],
    ["a table as a whole", "| a |\n|---|\n| 1 |\n| 2 |", ["table:1"]],
    ["raw HTML as written", "<div>\n\nin\n\n</div>", ["p:3"]],
  ];
  it.each(cases)("%s", async (_name, md, expected) => {
    expect(await lines(md)).toEqual(expected);
  });

  it("names each part of a long table the line of its first row", async () => {
    const rows = Array.from({ length: 3000 }, (_, i) => `| r${i} |`).join("\n");
    const found = await lines(`| h |\n|---|\n${rows}`);
    expect(found[0]).toBe("table:1");
    expect(found.length).toBeGreaterThan(1);
    const { root } = await rendered(`| h |\n|---|\n${rows}`);
    for (const part of Array.from(root.querySelectorAll("table[data-line]")).slice(1)) {
      const first = part.querySelector("td")?.textContent ?? "";
      expect(Number(part.getAttribute("data-line"))).toBe(Number(first.slice(1)) + 3);
    }
  });
});
