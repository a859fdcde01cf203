// A long table in a real page: its parts shown as one table (one wrapper, the same columns, the
// striping going on), its copy button and its HTML file holding every row.
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { partRows } from "../src/render/tableParts";
import { launchChromium } from "./support/harness.mjs";
import { openExportPage, pressExport, scratchFolder, writtenFiles, type ExportPage } from "./support/exportPage.mjs";
import { statusText } from "./support/viewer";
import { longTableCells, longTableHeads, longTableText } from "../../testdata/longTable.mjs";

let browser: Browser;
let folder: string;
beforeAll(async () => {
  browser = await launchChromium();
  folder = scratchFolder("quex-long-table-");
});
afterAll(async () => {
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

const COLUMNS = 12;
const ROWS = 3000;
const PER_PART = partRows(COLUMNS);
const PARTS = Math.ceil(ROWS / PER_PART);
// The wider cells change from one part to the next.
const SHAPE = { columns: COLUMNS, widerEvery: PER_PART };
const cells = (row: number) => longTableCells(row, SHAPE);
const DOC = longTableText({ rows: ROWS, ...SHAPE });

async function openLongTable(): Promise<ExportPage> {
  const v = await openExportPage(browser, inject("baseUrl"), {
    permissions: ["clipboard-read", "clipboard-write"],
    bridge: { files: { "/docs/long.md": DOC }, pending: { paths: ["/docs/long.md"] }, save: ["/out/long.html"] },
  });
  await v.page.waitForFunction(
    () => {
      const article = document.querySelector("#qx-content");
      const count = article?.getAttribute("data-insertion");
      return Boolean(count) && article?.getAttribute("data-settled") === count;
    },
    undefined,
    { timeout: 60_000 },
  );
  return v;
}

// Each part's first body row: the left edge and width of its cells, and the backgrounds of its
// first two rows.
function partFacts(page: Page) {
  return page.evaluate(() =>
    Array.from(document.querySelectorAll<HTMLTableElement>(".qx-content .table-wrap table"), (table) => {
      const [first, second] = Array.from(table.tBodies[0]!.rows);
      return {
        cells: Array.from(first!.cells, (c) => {
          const box = c.getBoundingClientRect();
          return [Math.round(box.left * 2) / 2, Math.round(box.width * 2) / 2];
        }),
        stripes: [getComputedStyle(first!).backgroundColor, getComputedStyle(second!).backgroundColor],
      };
    }),
  );
}

describe("a table of 3,000 rows", () => {
  it("shows its parts in one wrapper with one copy button, every part with the first part's columns and the striping going on", async () => {
    const v = await openLongTable();
    const wrap = await v.page.evaluate(() => {
      const wraps = document.querySelectorAll(".qx-content .table-wrap");
      const children = Array.from(wraps[0]?.children ?? [], (el) => `${el.localName}.${el.className}`);
      return {
        wraps: wraps.length,
        children,
        waiting: document.querySelectorAll("[data-waiting], table[hidden]").length,
      };
    });
    expect(wrap).toEqual({
      wraps: 1,
      children: [
        "button.tbl-copy no-print",
        "table.",
        ...Array.from({ length: PARTS - 1 }, () => "div.table-part-box"),
      ],
      waiting: 0,
    });
    const parts = await partFacts(v.page);
    expect(parts).toHaveLength(PARTS);
    for (const part of parts) expect(part).toEqual(parts[0]);
    expect(parts[0]!.stripes[0]).not.toBe(parts[0]!.stripes[1]);

    await v.page.locator(".qx-content .table-wrap > button.tbl-copy").click();
    const copied = (await v.page.evaluate(() => navigator.clipboard.readText())).split("\n");
    expect(copied).toHaveLength(ROWS + 1);
    expect(copied[0]).toBe(longTableHeads(COLUMNS).join("\t"));
    expect(copied[PER_PART + 1]).toBe(cells(PER_PART).join("\t"));
    expect(copied[ROWS]).toBe(cells(ROWS - 1).join("\t"));
    expect(v.errors).toEqual([]);
    await v.close();
  });

  it("is one table in the HTML file, which opens and scrolls to its last row", async () => {
    const v = await openLongTable();
    await pressExport(v.page, "html");
    await expect.poll(() => statusText(v.page), { timeout: 60_000 }).toBe("导出成功");
    const [file] = await writtenFiles(v.page);
    await v.close();
    const body = file!.data.slice(file!.data.indexOf("<body>"));
    expect(body.match(/<table/g)).toHaveLength(1);
    expect(body.match(/<tr/g)).toHaveLength(ROWS + 1);
    expect(body.match(/table-part|<colgroup|hidden|data-waiting|style=/g)).toBeNull();

    const path = join(folder, "long.html");
    writeFileSync(path, file!.data);
    const context = await browser.newContext({ viewport: { width: 960, height: 900 }, offline: true });
    const page = await context.newPage();
    await page.goto(pathToFileURL(path).href);
    const end = await page.evaluate(
      async (last) => {
        const root = document.scrollingElement!;
        root.scrollTop = root.scrollHeight;
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        const row = Array.from(document.querySelectorAll("tbody tr")).at(-1)!;
        const box = row.getBoundingClientRect();
        return {
          scrolled: root.scrollTop > 0,
          text: Array.from(row.children, (c) => c.textContent).join("\t") === last,
          shown: box.top >= 0 && box.bottom <= innerHeight,
        };
      },
      cells(ROWS - 1).join("\t"),
    );
    await context.close();
    expect(end).toEqual({ scrolled: true, text: true, shown: true });
  });
});
