// The front matter above the document: the table of keys and values, its limits, the YAML as written.
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { FrontMatterView } from "../../src/app/FrontMatterView";
import { CUT_MARK, frontMatterTable, type FrontMatterCell } from "../../src/app/frontMatterTable";
import { splitFrontMatter } from "../../src/render/frontMatter";

const shown = (text: string) =>
  renderToStaticMarkup(<FrontMatterView frontMatter={splitFrontMatter(text).frontMatter} />);

// The number of text cells in a table, nested ones included.
function textCells(cell: FrontMatterCell): number {
  return cell.kind === "text" ? 1 : cell.cells.reduce((n, c) => n + textCells(c), 0);
}

describe("the front matter table", () => {
  it("heads a row of values with the keys, nesting lists and mappings as GitHub does", () => {
    const cases: [string, string][] = [
      [
        "---\ntitle: A\nn: 2\n---\n",
        "<table><thead><tr><th>title</th><th>n</th></tr></thead><tbody><tr><td>A</td><td>2</td></tr></tbody></table>",
      ],
      [
        "---\ntags: [x, y]\n---\n",
        "<table><thead><tr><th>tags</th></tr></thead><tbody><tr><td><table><tbody><tr><td>x</td><td>y</td></tr></tbody></table></td></tr></tbody></table>",
      ],
      [
        "---\nauthor:\n  name: R\n---\n",
        "<table><thead><tr><th>author</th></tr></thead><tbody><tr><td><table><thead><tr><th>name</th></tr></thead><tbody><tr><td>R</td></tr></tbody></table></td></tr></tbody></table>",
      ],
      [
        "---\ndate: 2024-05-01\nempty:\n---\n",
        "<table><thead><tr><th>date</th><th>empty</th></tr></thead><tbody><tr><td>2024-05-01</td><td></td></tr></tbody></table>",
      ],
    ];
    for (const [text, html] of cases)
      expect(shown(text), text).toBe(`<div class="front-matter no-print">${html}</div>`);
  });
  it("shows keys and values as text, never as markup", () => {
    const html = shown('---\n"<img src=x onerror=alert(1)>": "<script>x</script>"\n---\n');
    expect(html).not.toContain("<img");
    expect(html).not.toContain("<script");
    expect(html).toContain("&lt;img src=x onerror=alert(1)&gt;");
  });
  it("shows what is not a mapping as the YAML written, and nothing without a block", () => {
    expect(shown("---\n- a\n- b\n---\n")).toBe('<pre class="front-matter front-matter-yaml no-print">- a\n- b</pre>');
    expect(shown("---\na: [1, 2\n---\n")).toBe('<pre class="front-matter front-matter-yaml no-print">a: [1, 2</pre>');
    expect(shown("# No front matter\n")).toBe("");
  });
  it("stops at its limits: an alias bomb, a deep nesting and a value holding itself", () => {
    const lines = ['a0: &a0 "lol"'];
    for (let i = 1; i <= 9; i++)
      lines.push(
        `a${i}: &a${i} [${Array(10)
          .fill(`*a${i - 1}`)
          .join(", ")}]`,
      );
    const bomb = frontMatterTable(splitFrontMatter(`---\n${lines.join("\n")}\n---\n`).frontMatter.data, {
      values: 300,
      depth: 20,
    });
    expect(bomb && textCells(bomb)).toBeLessThanOrEqual(300 + 20);
    expect(JSON.stringify(bomb)).toContain(CUT_MARK);

    const deep = frontMatterTable({ a: { b: { c: { d: "x" } } } }, { values: 100, depth: 2 });
    expect(JSON.stringify(deep)).not.toContain('"x"');
    expect(JSON.stringify(deep)).toContain(CUT_MARK);

    const self = frontMatterTable(splitFrontMatter("---\nself: &s\n  me: *s\n---\n").frontMatter.data);
    expect(JSON.stringify(self)).toContain(CUT_MARK);
  });
});
