// Jumps that land and hold in the real window, on documents with many pictures of known sizes,
// diagrams and long text: an outline click right after the open, a "#" link, a link to a heading
// of another document, Back and Forward, each measured once everything on the screen has loaded; the
// first screen laid out at its settled size; and the place kept across the view modes.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { Profile, endAllAndCheck, launchQuex, sleep, waitFor } from "../support/harness.js";
import { encodePng } from "../../testdata/png.mjs";

// A jump lands within this many CSS pixels of its place.
const LANDS_PX = 5;
const LONG_MS = 60_000;

const SIZES = [
  [800, 400],
  [600, 900],
  [1400, 350],
  [320, 240],
];
const paragraph = (label) =>
  `${label} opens a paragraph long enough to wrap over a few lines of the reading pane, so that the document is long and its sections are far apart from each other.`;
const diagram = (n) => ["```mermaid", "flowchart TD", ...Array.from({ length: 6 }, (_, i) => `  N${n}x${i}[Step ${i} of diagram ${n}] --> N${n}x${i + 1}`), "```"].join("\n");

// Sections with a picture each (and a second one, an SVG, in every fourth), a diagram in every fifth.
function sections(prefix, count) {
  const out = [];
  for (let n = 1; n <= count; n++) {
    out.push(`## ${prefix} ${n}`, paragraph(`${prefix} ${n} text a`), `![figure ${n}](fig/${n % SIZES.length}.png)`, paragraph(`${prefix} ${n} text b`));
    if (n % 4 === 0) out.push("![drawing](fig/shape.svg)");
    if (n % 5 === 0) out.push(diagram(n));
    out.push(paragraph(`${prefix} ${n} text c`));
  }
  return out.join("\n\n");
}

// In the page: `heading`'s top below the pane's top, less its scroll margin (where a jump puts it).
function headingOffset(text) {
  const pane = document.querySelector("main.content");
  const h = [...document.querySelectorAll(".qx-content h2")].find((e) => e.textContent === text);
  if (!h) return null;
  const margin = parseFloat(getComputedStyle(h).scrollMarginTop) || 0;
  return h.getBoundingClientRect().top - pane.getBoundingClientRect().top - margin;
}

// In the page: true once the article is enhanced, every picture the pane shows has loaded and
// no diagram there is still waiting to be drawn.
function settledNearScreen() {
  const article = document.getElementById("qx-content");
  const n = article?.getAttribute("data-insertion");
  if (!n || article.getAttribute("data-settled") !== n) return false;
  const pane = document.querySelector("main.content").getBoundingClientRect();
  const near = (el) => {
    const r = el.getBoundingClientRect();
    return r.bottom > pane.top && r.top < pane.bottom;
  };
  const pictures = [...article.querySelectorAll("img")].filter(near);
  const diagrams = [...article.querySelectorAll(".mermaid-block")].filter(near);
  return pictures.every((i) => i.complete && i.naturalWidth > 0) && diagrams.every((d) => d.querySelector("svg") !== null);
}

// In the page: the first paragraph whose bottom is below the pane's top, and its offset.
function firstParagraph() {
  const pane = document.querySelector("main.content");
  const top = pane.getBoundingClientRect().top;
  const p = [...document.querySelectorAll(".qx-content p")].find((e) => e.getBoundingClientRect().bottom > top + 1);
  return p ? { text: p.textContent.slice(0, 40), top: p.getBoundingClientRect().top - top } : null;
}

// In the page: the source line `px` below the top of the source pane (the reading pane in Source mode).
function sourceLineAt(px) {
  const pre = document.querySelector("main.content pre.source");
  const box = document.querySelector("main.content").getBoundingClientRect();
  const range = document.caretRangeFromPoint(box.left + 40, box.top + px + 4);
  if (!pre || !range || !pre.contains(range.startContainer)) return null;
  const text = range.startContainer.textContent;
  const start = text.lastIndexOf("\n", range.startOffset - 1) + 1;
  return text.slice(start, text.indexOf("\n", start));
}

describe("jumps in the real window", () => {
  const profile = new Profile();
  const root = profile.file("book");
  mkdirSync(path.join(root, "fig"), { recursive: true });
  SIZES.forEach(([w, h], i) => writeFileSync(path.join(root, "fig", `${i}.png`), encodePng(w, h, () => [40 + i * 50, 120, 200 - i * 40])));
  writeFileSync(
    path.join(root, "fig", "shape.svg"),
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 300 120'><rect width='300' height='120' fill='#c84'/></svg>",
  );
  const readme = path.join(root, "README.md");
  writeFileSync(
    readme,
    ["# Jumps", "[To section 20](#section-20) · [To the other page](other.md#target)", sections("Section", 34)].join("\n\n"),
  );
  writeFileSync(path.join(root, "other.md"), ["# Other", sections("Part", 12), "## Target", paragraph("The target"), sections("Later", 3)].join("\n\n"));
  let app;

  const waitSettled = async (what) => {
    await app.waitForPage(settledNearScreen, [], { what, timeout: LONG_MS, interval: 200 });
    // And nothing moves any more.
    let last = null;
    await waitFor(
      async () => {
        const now = await app.evaluate(() => document.querySelector("main.content").scrollHeight + ":" + document.querySelector("main.content").scrollTop);
        const still = now === last;
        last = now;
        return still;
      },
      { interval: 500, timeout: LONG_MS, what: "the pane to stop moving" },
    );
  };
  const assertLanded = async (heading) => {
    const offset = await app.evaluate(headingOffset, heading);
    assert.ok(offset !== null && Math.abs(offset) <= LANDS_PX, `"${heading}" lies ${offset} px from where a jump puts it`);
  };

  before(async () => {
    app = await launchQuex({ args: [readme], profile });
  });

  after(() => endAllAndCheck(() => profile.remove()));

  it("gives the pictures their boxes before they load, and lands an outline click made right after the open", async () => {
    // The boxes of the first pictures, as first laid out and later.
    const boxes = () =>
      app.evaluate(() =>
        [...document.querySelectorAll(".qx-content img")].slice(0, 5).map((i) => {
          const r = i.getBoundingClientRect();
          return [Math.round(r.width), Math.round(r.height)];
        }),
      );
    await app.waitForPage(() => document.querySelectorAll(".qx-content img").length > 0, [], { what: "the pictures", timeout: LONG_MS, interval: 20 });
    const first = await boxes();
    const entry = await waitFor(
      async () => {
        for (const e of await app.driver.findElements({ css: ".outline a" })) if ((await e.getAttribute("textContent")) === "Section 30") return e;
        return null;
      },
      { what: "the outline entry", timeout: LONG_MS, interval: 50 },
    );
    // The side bar scrolls the entry into its view, as the reader does.
    await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", entry);
    await entry.click();
    await waitSettled("the document to settle after the jump");
    await assertLanded("Section 30");

    // Sections 1 to 4 show 600 × 900, 1400 × 350, 320 × 240, 800 × 400 and the SVG's 300 : 120
    // shape, none wider than the column.
    const column = await app.evaluate(() => {
      const a = document.getElementById("qx-content");
      const style = getComputedStyle(a);
      return a.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    });
    const fit = ([w, h]) => (w > column ? [Math.round(column), Math.round((h * column) / w)] : [w, h]);
    const expected = [[600, 900], [1400, 350], [320, 240], [800, 400]].map(fit).concat([[Math.round(column), Math.round((column * 120) / 300)]]);
    for (const [i, want] of expected.entries()) {
      assert.ok(Math.abs(first[i][0] - want[0]) <= 1 && Math.abs(first[i][1] - want[1]) <= 1, `picture ${i + 1} first laid out at ${first[i]}, real size ${want}`);
    }
    assert.deepEqual(await boxes(), first);
  });

  it("lands a '#' link to a heading of the document", async () => {
    await app.evaluate(() => {
      document.querySelector("main.content").scrollTop = 0;
    });
    await sleep(400);
    await app.driver.findElement({ linkText: "To section 20" }).click();
    await waitSettled("the document to settle after the link");
    await assertLanded("Section 20");
  });

  it("lands a link to a heading of another document; Back returns to the place left, Forward to the heading", async () => {
    await app.evaluate(() => {
      document.querySelector("main.content").scrollTop = 0;
    });
    await sleep(400);
    const left = await app.evaluate(() => {
      const pane = document.querySelector("main.content");
      const h = [...document.querySelectorAll(".qx-content h2")].find((e) => e.textContent === "Section 1");
      // Scrolled a little down, the link still in full view above the heading.
      pane.scrollTop += h.getBoundingClientRect().top - pane.getBoundingClientRect().top - 120;
      return "Section 1";
    });
    await sleep(400);
    const leftAt = await app.evaluate(headingOffset, left);
    await app.driver.findElement({ linkText: "To the other page" }).click();
    await app.waitUntilSettled({ marker: "The target opens", timeout: LONG_MS, what: `the other document (${await app.evaluate(() => document.title)})` });
    await waitSettled("the other document to settle");
    await assertLanded("Target");

    await app.driver.findElement({ css: ".topbar .nav button:first-child" }).click();
    await app.waitUntilSettled({ marker: "To section 20", timeout: LONG_MS });
    await waitSettled("the document to settle after Back");
    const backAt = await app.evaluate(headingOffset, left);
    assert.ok(Math.abs(backAt - leftAt) <= LANDS_PX, `back at ${backAt} px, left at ${leftAt} px`);

    await app.driver.findElement({ css: ".topbar .nav button:last-child" }).click();
    await app.waitUntilSettled({ marker: "The target opens", timeout: LONG_MS });
    await waitSettled("the other document to settle after Forward");
    await assertLanded("Target");
    await app.driver.findElement({ css: ".topbar .nav button:first-child" }).click();
    await app.waitUntilSettled({ marker: "To section 20", timeout: LONG_MS });
    await waitSettled("the document to settle after Back again");
  });

  it("keeps the paragraph at the top across Read, Source, Split and Read again", async () => {
    await app.evaluate(() => {
      const pane = document.querySelector("main.content");
      const p = [...document.querySelectorAll(".qx-content p")].find((e) => e.textContent.startsWith("Section 12 text b"));
      pane.scrollTop += p.getBoundingClientRect().top - pane.getBoundingClientRect().top - 10;
    });
    await sleep(500);
    const read = await app.evaluate(firstParagraph);
    assert.match(read.text, /^Section 12 text b/);
    const choose = async (mode) => {
      await app.driver.findElement({ css: `.actions select.view option[value="${mode}"]` }).click();
      await app.waitForPage((m) => document.querySelector(`.body.mode-${m}`) !== null, [mode], { what: `the ${mode} view` });
      await sleep(500);
    };
    await choose("source");
    // The paragraph's line where the paragraph was.
    const line = await app.evaluate(sourceLineAt, read.top);
    assert.match(line ?? "", /^Section 12 text b/, `the source pane shows "${line}" there`);
    await choose("split");
    const split = await app.evaluate(firstParagraph);
    assert.match(split.text, /^Section 12 text b/);
    await choose("rendered");
    await waitSettled("the article to settle again");
    const back = await app.evaluate(firstParagraph);
    assert.equal(back.text, read.text);
    assert.ok(Math.abs(back.top - read.top) <= LANDS_PX, `at ${back.top} px, at ${read.top} px before`);
  });
});
