// A table of 3,000 rows in the real window: shown in parts as one table (one wrapper, every part
// with the first part's columns), the reader's row kept when the file changes, a cell of its last
// part found and scrolled to, and one table again in the exported file.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { appendFileSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { longTableCells, longTableText } from "../../testdata/longTable.mjs";
import { QUEX_BINARY, Profile, endAllAndCheck, launchQuex, sleep } from "../support/harness.js";

const ROWS = 3000;
const SHAPE = { columns: 12, widerEvery: 500 };
const cells = (row) => longTableCells(row, SHAPE);
const DOC = longTableText({ rows: ROWS, ...SHAPE });

// In the page: the article's table wrappers, and for each part its first body row's cells (left
// edge and width, to half a pixel) and its row count.
function tableFacts() {
  const wraps = Array.from(document.querySelectorAll("#qx-content .table-wrap"));
  const parts = Array.from(wraps[0]?.querySelectorAll("table") ?? [], (table) => ({
    rows: table.tBodies[0].rows.length,
    cells: Array.from(table.tBodies[0].rows[0].cells, (c) => {
      const box = c.getBoundingClientRect();
      return [Math.round(box.left * 2) / 2, Math.round(box.width * 2) / 2];
    }),
  }));
  return { wraps: wraps.length, buttons: wraps[0]?.querySelectorAll("button").length, waiting: document.querySelectorAll("[data-waiting]").length, parts };
}

describe("a table of 3,000 rows in the real window", () => {
  const profile = new Profile();
  const file = path.join(profile.files, "long.md");
  writeFileSync(file, DOC);
  let app;

  before(async () => {
    app = await launchQuex({ args: [file], profile });
    await app.waitUntilSettled({ what: "the long table", timeout: 60_000 });
  });

  after(() => endAllAndCheck(() => profile.remove()));

  it("shows its parts in one wrapper, each with the first part's columns, every row in order", async () => {
    const facts = await app.evaluate(tableFacts);
    assert.equal(facts.wraps, 1);
    assert.equal(facts.buttons, 1);
    assert.equal(facts.waiting, 0, "every part is shown");
    assert.ok(facts.parts.length > 10, `the table is in parts (${facts.parts.length})`);
    assert.equal(facts.parts.reduce((n, p) => n + p.rows, 0), ROWS);
    for (const [i, part] of facts.parts.entries()) assert.deepEqual(part.cells, facts.parts[0].cells, `part ${i} lines up with the first`);
    const order = await app.evaluate(() => Array.from(document.querySelectorAll("#qx-content tbody > tr > td:first-child"), (td) => td.textContent));
    assert.deepEqual(order, Array.from({ length: ROWS }, (_, r) => `r${r}c0`));
  });

  it("keeps the reader's row when the file changes on disk", async () => {
    // The first cell of the first row below the pane's top.
    const firstRow = () => {
      const top = document.querySelector("main.content").getBoundingClientRect().top;
      const rows = Array.from(document.querySelectorAll("#qx-content tbody > tr"));
      return rows.find((row) => row.getBoundingClientRect().bottom > top)?.firstElementChild.textContent;
    };
    await app.evaluate(() => {
      const cell = Array.from(document.querySelectorAll("#qx-content td:first-child")).find((td) => td.textContent === "r1700c0");
      cell.scrollIntoView({ block: "start" });
    });
    await sleep(1000);
    const before = await app.evaluate(firstRow);
    const count = await app.waitUntilSettled();
    appendFileSync(file, "\nA line more.\n");
    await app.waitForPage((n) => Number(document.querySelector("#qx-content").getAttribute("data-settled")) > n, [count], {
      what: "the changed file to be shown",
      timeout: 60_000,
    });
    const row = Number(/^r(\d+)c0$/.exec(before)?.[1]);
    assert.ok(row > 1000 && row < 2000, `the pane shows a row far down the table (${before})`);
    assert.equal(await app.evaluate(firstRow), before);
  });

  it("finds a cell of the last part and scrolls it into the pane", async () => {
    const needle = `r${ROWS - 2}c7`;
    await app.driver.findElement({ css: "input.search" }).sendKeys(needle);
    await app.waitForPage((text) => document.querySelector("#qx-content mark.hit")?.textContent === text, [needle], { what: "the hit mark" });
    await app.waitUntilSettled({ what: "the marks" });
    await app.driver.findElement({ css: ".sidebar .results button.result" }).click();
    const shown = await app.waitForPage(
      () => {
        const pane = document.querySelector("main.content").getBoundingClientRect();
        const mark = document.querySelector("#qx-content mark.hit").getBoundingClientRect();
        return mark.height > 0 && mark.top >= pane.top && mark.bottom <= pane.bottom ? mark.closest?.("td")?.textContent ?? true : false;
      },
      [],
      { what: "the hit to be scrolled into the pane" },
    );
    assert.ok(shown);
  });

  it("exports one table holding every row", () => {
    const target = profile.file("long.html");
    const r = spawnSync(QUEX_BINARY, ["--export", "html", file, "-o", target], {
      env: { ...process.env, GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1", ...profile.env },
      encoding: "utf8",
      timeout: 180_000,
    });
    assert.equal(r.status, 0, r.stderr);
    const body = readFileSync(target, "utf8").split("<body>")[1];
    assert.equal(body.match(/<table/g).length, 1);
    assert.equal(body.match(/<tr/g).length, ROWS + 1);
    assert.doesNotMatch(body, /table-part|<colgroup|data-waiting|hidden/);
    assert.ok(body.includes(`<td>${cells(ROWS - 1).join("</td><td>")}</td>`), "the last row is in the file");
  });
});
