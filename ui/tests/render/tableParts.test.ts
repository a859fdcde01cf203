// Long tables in parts: where the parser cuts them, how the page boxes the parts, and the one
// table the exports get back.
import { describe, expect, it } from "vitest";
import type { HeadingLog } from "../../src/render/headings";
import { parseMarkdown } from "../../src/render/parser";
import { prepareContent } from "../../src/enhance/remoteContent";
import { joinTableParts, showTableParts } from "../../src/enhance/tableParts";
import { partRows } from "../../src/render/tableParts";
import { fragment } from "./helpers";

const COLUMNS = 20;
const PER_PART = partRows(COLUMNS);

const newLog = (): HeadingLog => ({ headings: [], slugCounts: new Map() });

// A Markdown table of `rows` body rows, its second column centred, every line after `prefix`.
function table(rows: number, prefix = ""): string {
  const line = (cells: string[]) => `${prefix}| ${cells.join(" | ")} |`;
  const columns = Array.from({ length: COLUMNS }, (_, c) => c);
  const delimiter = `${prefix}|${columns.map((c) => (c === 1 ? ":-:" : "---")).join("|")}|`;
  const body = Array.from({ length: rows }, (_, r) => line(columns.map((c) => `r${r}c${c}`)));
  return [line(columns.map((c) => `h${c}`)), delimiter, ...body].join("\n") + "\n";
}

const firstCells = (rows: number) => Array.from({ length: rows }, (_, r) => `r${r}c0`);

// What a rendered document shows of its tables.
function tableFacts(html: string) {
  const root = fragment(html);
  const tables = Array.from(root.querySelectorAll("table"));
  const cells = Array.from(root.querySelectorAll("td"));
  return {
    parts: tables.map((t) => ({
      className: t.className,
      head: t.tHead !== null,
      rows: t.tBodies[0]?.rows.length ?? 0,
    })),
    parents: [...new Set(tables.map((t) => t.parentElement?.localName))],
    heads: root.querySelectorAll("th").length,
    order: Array.from(root.querySelectorAll("tbody > tr > td:first-child"), (td) => td.textContent),
    centred: cells.every((td) => (td.cellIndex === 1) === (td.getAttribute("align") === "center")),
    last: root.lastElementChild?.textContent ?? null,
  };
}

describe("the parser's cut of long tables", () => {
  const cases: [string, string, number[], string][] = [
    ["a table of one part's rows stays one table", table(PER_PART), [PER_PART], "div"],
    [
      "a longer table: the head and rows in the first part, the rest in parts of as many rows",
      table(2 * PER_PART + 3),
      [PER_PART, PER_PART, 3],
      "div",
    ],
    [
      "a table in a list item: its parts stay in the item",
      `- item\n\n${table(PER_PART + 1, "  ")}`,
      [PER_PART, 1],
      "li",
    ],
    ["a table in a quote: its parts stay in the quote", table(PER_PART + 1, "> "), [PER_PART, 1], "blockquote"],
  ];
  it.each(cases)("%s", (_name, markdown, parts, parent) => {
    const rows = parts.reduce((a, b) => a + b, 0);
    const facts = tableFacts(parseMarkdown(`${markdown}\nafter\n`, newLog()));
    expect(facts.parts).toEqual(
      parts.map((n, i) => ({ className: i === 0 ? "" : "table-part", head: i === 0, rows: n })),
    );
    expect(facts.parents).toEqual([parent]);
    expect(facts.heads).toBe(COLUMNS);
    expect(facts.order).toEqual(firstCells(rows));
    expect(facts.centred).toBe(true);
    expect(facts.last).toBe("after");
  });

  it("writes a table it does not cut as it always has, and the rows of one it cuts without breaks between cells", () => {
    expect(parseMarkdown(table(2), newLog())).toContain('<tr>\n<td>r0c0</td>\n<td align="center">r0c1</td>\n');
    const cut = parseMarkdown(table(PER_PART + 1), newLog());
    expect(cut).toContain('<tr><td>r0c0</td><td align="center">r0c1</td>');
    expect(cut).not.toMatch(/<\/td>\s+<td/);
  });

  it.each([
    [1, 2000],
    [3, 666],
    [7, 286],
    [20, 100],
    [1500, 2],
  ])("cuts a table of %i columns every %i rows, an even number, so striping goes on across parts", (columns, rows) => {
    expect(partRows(columns)).toBe(rows);
  });
});

const POLICY = { allowRemoteImages: false, baseUrl: "https://page.invalid/" };

describe("the parts in the page", () => {
  it("boxes each later part with its table waiting hidden, and shows them", () => {
    const content = prepareContent(parseMarkdown(table(2 * PER_PART + 1), newLog()), POLICY);
    const boxes = Array.from(content.querySelectorAll(".table-part-box"));
    expect(
      boxes.map((b) => [
        b.children.length,
        b.firstElementChild?.className,
        (b.firstElementChild as HTMLElement).hidden,
      ]),
    ).toEqual([
      [1, "table-part", true],
      [1, "table-part", true],
    ]);
    expect(content.querySelector("table")?.parentNode).toBe(content);
    showTableParts(content);
    expect(content.querySelectorAll("[hidden], [data-waiting]")).toHaveLength(0);
    expect(boxes.every((b) => (b as HTMLElement).style.height === "")).toBe(true);
  });

  it("joins the parts back into one table, without the page's boxes, columns and sizes", () => {
    const root = document.createElement("article");
    root.innerHTML =
      '<div class="table-wrap table-parts"><button class="tbl-copy">copy</button>' +
      '<table dir="ltr" style="table-layout: fixed; width: 12em;"><colgroup class="table-part-columns"><col style="width: 12em;"></colgroup>' +
      "<thead><tr><th>h</th></tr></thead><tbody><tr><td>1</td></tr><tr><td>2</td></tr></tbody></table>" +
      '<div class="table-part-box" style="width: 12em; contain-intrinsic-block-size: auto 5em;">' +
      '<table class="table-part" dir="ltr" style="table-layout: fixed; width: 12em;"><colgroup class="table-part-columns"><col style="width: 12em;"></colgroup>' +
      "<tbody><tr><td>3</td></tr><tr><td>4</td></tr></tbody></table></div>" +
      '<div class="table-part-box" data-waiting="" style="height: 2em;"><table class="table-part" hidden=""><tbody><tr><td>5</td></tr></tbody></table></div>' +
      "</div><p>after</p>";
    joinTableParts(root);
    expect(root.innerHTML).toBe(
      '<div class="table-wrap"><button class="tbl-copy">copy</button><table dir="ltr">' +
        "<thead><tr><th>h</th></tr></thead><tbody><tr><td>1</td></tr><tr><td>2</td></tr><tr><td>3</td></tr><tr><td>4</td></tr><tr><td>5</td></tr></tbody></table>" +
        "</div><p>after</p>",
    );
  });

  it("joins parts the enhancement has not reached, and leaves tables in one piece alone", () => {
    const html = parseMarkdown(
      `${table(PER_PART + 2)}\n<table><tbody><tr><td>own</td></tr></tbody></table>\n`,
      newLog(),
    );
    const root = document.createElement("article");
    root.append(prepareContent(html, POLICY));
    joinTableParts(root);
    const tables = Array.from(root.querySelectorAll("table"));
    expect(tables.map((t) => t.rows.length)).toEqual([PER_PART + 3, 1]);
    expect(Array.from(tables[0]!.querySelectorAll("tbody td:first-child"), (td) => td.textContent)).toEqual(
      firstCells(PER_PART + 2),
    );
    expect(root.querySelectorAll(".table-part-box, .table-part")).toHaveLength(0);
  });
});
