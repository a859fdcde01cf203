// Quotes and callouts keep their blocks, and wide tables fit the page: read back from the packed file.
import { describe, expect, it } from "vitest";
import { CHAR_WIDTH, columnWidths, measureCell, type CellText } from "../../src/export/word/columns";
import { all, attr, convertHtml, describeBlock, first, runs } from "./wordXml";

const TEXT_WIDTH = 11906 - 2 * 1247;

/** The paragraph's or table's left indent and the colour and size of its left rule, if any. */
function place(block: Element): { indent: string | null; rule: string | null } {
  const indent = block.tagName === "w:tbl" ? attr(block, "w:tblInd", "w:w") : attr(block, "w:ind", "w:left");
  const props = first(block, block.tagName === "w:tbl" ? "w:tblBorders" : "w:pBdr");
  const left = props && first(props, "w:left");
  const rule =
    left && left.getAttribute("w:val") !== "none"
      ? `${left.getAttribute("w:val")}/${left.getAttribute("w:sz")}/${left.getAttribute("w:color")}/${left.getAttribute("w:space")}`
      : null;
  return { indent, rule };
}

const RULE = "single/18/0969DA/8";

describe("quotes keep their blocks", () => {
  const cases: { name: string; html: string; blocks: [block: string, indent: string | null, rule: string | null][] }[] =
    [
      {
        name: "a heading, a paragraph, a list and code",
        html: "<blockquote><h2>Quoted</h2><p>Text.</p><ul><li>one</li><li>two<ul><li>deep</li></ul></li></ul><pre><code>x = 1\n</code></pre></blockquote>",
        blocks: [
          ["p:Heading2:Quoted", "420", RULE],
          ["p::Text.", "420", RULE],
          ["p:ListParagraph:one", "1140", RULE],
          ["p:ListParagraph:two", "1140", RULE],
          ["p:ListParagraph:deep", "1500", RULE],
          ["tbl:x = 1", "420", RULE],
          ["p::", "420", RULE],
        ],
      },
      {
        name: "a nested quote goes one indent further",
        html: "<blockquote><p>outer</p><blockquote><p>inner</p><blockquote><p>innermost</p></blockquote></blockquote><p>after</p></blockquote>",
        blocks: [
          ["p::outer", "420", RULE],
          ["p::inner", "840", RULE],
          ["p::innermost", "1260", RULE],
          ["p::after", "420", RULE],
        ],
      },
      {
        name: "a quote holding only text",
        html: "<blockquote>just words</blockquote>",
        blocks: [["p::just words", "420", RULE]],
      },
      {
        name: "a callout keeps its title; its body goes block by block, indented 240",
        html: '<div class="callout callout-tip"><div class="callout-title">Tip</div><div class="callout-body"><h3>Sub</h3><p>Body.</p><ol><li>first</li></ol></div></div>',
        blocks: [
          ["p::Tip", null, RULE],
          ["p:Heading3:Sub", "240", null],
          ["p::Body.", "240", null],
          ["p:ListParagraph:first", "960", null],
        ],
      },
      {
        name: "a quote inside a callout adds its indent to the callout's",
        html: '<div class="callout"><div class="callout-title">T</div><div class="callout-body"><blockquote><p>q</p></blockquote></div></div>',
        blocks: [
          ["p::T", null, RULE],
          ["p::q", "660", RULE],
        ],
      },
    ];
  for (const c of cases) {
    it(c.name, async () => {
      const { body } = await convertHtml(c.html);
      expect(body.map((b) => [describeBlock(b), place(b).indent, place(b).rule])).toEqual(c.blocks);
    });
  }

  it("plain text in a quote is grey 57606A, links keep their blue, headings their style's colour", async () => {
    const { body } = await convertHtml(
      '<blockquote><h1>H</h1><p>say <a href="#x">here</a></p><ul><li>item</li></ul></blockquote>',
    );
    const colour = (p: Element, t: string) => {
      const r = runs(p).find((run) => run.text === t);
      return r?.props ? attr(r.props, "w:color", "w:val") : null;
    };
    expect([colour(body[0], "H"), colour(body[1], "say "), colour(body[1], "here"), colour(body[2], "item")]).toEqual([
      null,
      "57606A",
      "0969DA",
      "57606A",
    ]);
  });

  it("a table in a quote is indented and narrower by the indent", async () => {
    const { body } = await convertHtml("<blockquote><table><tr><td>a</td><td>b</td></tr></table></blockquote>");
    const table = body[0];
    expect(attr(table, "w:tblInd", "w:w")).toBe("420");
    expect(attr(table, "w:tblW", "w:w")).toBe(String(TEXT_WIDTH - 420));
    const grid = all(table, "w:gridCol").map((g) => Number(g.getAttribute("w:w")));
    expect(grid.reduce((s, w) => s + w, 0)).toBe(TEXT_WIDTH - 420);
  });
});

describe("tables fit the page", () => {
  const header = ["ID", "Name", "Description", "Qty", "Unit price", "Status", "Owner", "Created", "Tags", "Notes"];
  const cells = [
    "7",
    "Widget",
    "A fairly long description of the item, long enough to wrap over several lines",
    "3",
    "12.50",
    "active",
    "alice",
    "2024-01-01",
    "red, blue",
    "none",
  ];
  const html = `<table><thead><tr>${header.map((h) => `<th>${h}</th>`).join("")}</tr></thead><tbody><tr>${cells.map((c) => `<td>${c}</td>`).join("")}</tr></tbody></table>`;

  it("a ten-column table's columns sum to the text width, fixed, each readable, the long column widest", async () => {
    const { body } = await convertHtml(html);
    const table = body[0];
    expect(attr(table, "w:tblLayout", "w:type")).toBe("fixed");
    expect([attr(table, "w:tblW", "w:type"), attr(table, "w:tblW", "w:w")]).toEqual(["dxa", String(TEXT_WIDTH)]);
    const grid = all(table, "w:gridCol").map((g) => Number(g.getAttribute("w:w")));
    expect(grid).toHaveLength(10);
    expect(grid.reduce((s, w) => s + w, 0)).toBe(TEXT_WIDTH);
    for (const w of grid) expect(w).toBeGreaterThanOrEqual(600);
    expect(Math.max(...grid)).toBe(grid[2]);
    // Each cell's own width is its column's.
    for (const row of all(table, "w:tr")) {
      expect(all(row, "w:tcW").map((w) => [w.getAttribute("w:type"), Number(w.getAttribute("w:w"))])).toEqual(
        grid.map((w) => ["dxa", w]),
      );
    }
  });

  const widthCases: { name: string; rows: CellText[][]; check: (w: number[]) => void }[] = [
    {
      name: "longer text gets a wider column",
      rows: [["a", "a somewhat longer text", "the longest text of all three columns here"]],
      check: (w) => {
        expect(w[0]).toBeLessThan(w[1]);
        expect(w[1]).toBeLessThan(w[2]);
      },
    },
    {
      name: "short columns that fit grow in proportion to their text",
      rows: [["abcdef", "abcdefghijklmnop"]],
      check: (w) => expect(w[1] / w[0]).toBeGreaterThan(1.5),
    },
    {
      name: "a column keeps room for its longest word while another has long text",
      rows: [["internationalisation", "word ".repeat(200)]],
      check: (w) => expect(w[0]).toBeGreaterThanOrEqual(measureCell("internationalisation").word * CHAR_WIDTH),
    },
    {
      name: "thirty columns share the width evenly enough that none vanishes",
      rows: [Array.from({ length: 30 }, (_, i) => "x".repeat(1 + (i % 7)))],
      check: (w) => {
        for (const x of w) expect(x).toBeGreaterThanOrEqual(Math.floor(TEXT_WIDTH / 30) - 1);
      },
    },
    {
      name: "bold header text needs more room than the same plain text",
      rows: [[{ text: "Heading", bold: true }, "Heading"]],
      check: (w) => expect(w[0]).toBeGreaterThan(w[1]),
    },
    {
      name: "wide characters count double",
      rows: [["表格内容", "abcd"]],
      check: (w) => expect(w[0]).toBeGreaterThan(w[1]),
    },
    {
      name: "rows of different lengths give as many columns as the longest row",
      rows: [["a"], ["a", "b", "c"]],
      check: (w) => expect(w).toHaveLength(3),
    },
  ];
  for (const c of widthCases) {
    it(c.name, () => {
      const widths = columnWidths(c.rows, TEXT_WIDTH);
      expect(widths.reduce((s, w) => s + w, 0)).toBe(TEXT_WIDTH);
      for (const w of widths) expect(Number.isInteger(w)).toBe(true);
      c.check(widths);
    });
  }
});
