// A 1.2 MB book from the command line in the real window: its first screen shows while the rest
// is still being rendered, and then the whole book is there, in order, with its outline.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { Key } from "selenium-webdriver";

import { bookText, chapterTitle, writeBook } from "../../testdata/book.mjs";
import { Profile, endAllAndCheck, launchQuex, waitFor } from "../support/harness.js";

const CHAPTERS = 112;

describe("a long book in the real window", () => {
  const profile = new Profile();
  const file = writeBook(profile.files, { chapters: CHAPTERS });
  // Chapters and their sections (listings hold "#" lines of their own).
  const headings = (bookText({ chapters: CHAPTERS }).match(/^(?:# Chapter \d+: |## \d+\.\d+ )/gm) ?? []).length;
  let app;
  let firstScreen;

  before(async () => {
    app = await launchQuex({ args: [file], profile });
    // Read as soon as the program says the first screen is painted.
    await app.waitForStdout(/\[QUEX\] First screen painted \d+ ms after the text arrived/, { timeout: 60_000, interval: 20 });
    firstScreen = await app.evaluate(() => {
      const article = document.querySelector("#qx-content");
      return {
        firstHeading: article?.querySelector("h1")?.textContent ?? null,
        settled: article?.getAttribute("data-settled") ?? null,
        blocks: article?.childElementCount ?? 0,
      };
    });
    await app.waitUntilSettled({ what: "the whole book", timeout: 120_000 });
  });

  after(() => endAllAndCheck(() => profile.remove()));

  it("paints the first chapter before the rest of the book is in", () => {
    assert.equal(firstScreen.firstHeading, chapterTitle(1));
    assert.equal(firstScreen.settled, null, "the first screen came before the whole render settled");
    assert.ok(firstScreen.blocks > 3 && firstScreen.blocks < 400, `a screenful of blocks (${firstScreen.blocks})`);
  });

  it("then holds every chapter in order, and the outline lists every heading", async () => {
    const shown = await app.evaluate(() => {
      // The article's top-level blocks, a long one's looked for inside its chunks.
      const blocks = Array.from(document.querySelector("#qx-content")?.children ?? []).flatMap((c) =>
        c.classList.contains("qx-chunk") ? Array.from(c.children) : [c],
      );
      return {
        chapters: Array.from(document.querySelectorAll("#qx-content h1"), (h) => h.textContent),
        // The notes' own heading sits inside their section, and the outline leaves it out.
        headings: blocks.filter((b) => b.localName === "h1" || b.localName === "h2").length,
        outline: document.querySelectorAll(".sidebar nav.outline a").length,
        // The last paragraph, before the notes gathered at the end.
        last: blocks.filter((b) => b.localName === "p").at(-1)?.textContent ?? "",
        notesLast: blocks.at(-1)?.classList.contains("footnotes") ?? false,
      };
    });
    assert.deepEqual(shown.chapters, Array.from({ length: CHAPTERS }, (_, i) => chapterTitle(i + 1)));
    assert.equal(shown.headings, headings);
    assert.equal(shown.outline, headings, "the outline has an entry per heading");
    const lastParagraph = bookText({ chapters: CHAPTERS }).trimEnd().split("\n").at(-1);
    assert.equal(shown.last, lastParagraph.replace(/\*\*|`/g, "").replace(/\[([^\]]*)\]\([^)]*\)/g, "$1"), "the book ends with its last paragraph");
    assert.ok(shown.notesLast, "the notes follow it");
  });

  // The counter's figures, the marks, and the current one with its place in the reading pane (0 top, 1 bottom).
  const hits = () =>
    app.evaluate(() => {
      const counter = document.querySelector(".topbar .hits");
      const marks = [...document.querySelectorAll("#qx-content mark.hit")];
      const current = document.querySelector("#qx-content mark.hit.current");
      const pane = document.querySelector("main.content").getBoundingClientRect();
      const box = current?.getBoundingClientRect();
      return {
        counter: counter?.textContent ?? "",
        count: Number(counter?.getAttribute("data-count") ?? Number.NaN),
        marks: marks.length,
        current: current ? marks.indexOf(current) : -1,
        place: box ? (box.top + box.height / 2 - pane.top) / pane.height : Number.NaN,
      };
    });

  it("counts the marks it places as k of N and steps through them with Enter and Shift+Enter", async () => {
    const box = await app.driver.findElement({ css: "input.search" });
    await box.sendKeys("chapter 7");
    await waitFor(async () => (await hits()).count > 0, { what: "the count", timeout: 30_000 });
    const first = await hits();
    assert.equal(first.count, first.marks, "N is the number of marks");
    assert.match(first.counter, new RegExp(`^1\\D+${first.count}$`));
    assert.equal(first.current, 0, "the first hit from the top is current");
    // A current hit out of view is shown by the first Enter; then Enter goes on and Shift+Enter back.
    const shown = first.place > 0 && first.place < 1 ? [] : [[[Key.ENTER], 0]];
    const steps = [[[Key.ENTER], 1], [[Key.ENTER], 2], [[Key.SHIFT, Key.ENTER], 1], [[Key.SHIFT, Key.ENTER], 0], [[Key.SHIFT, Key.ENTER], first.count - 1]];
    for (const [keys, index] of [...shown, ...steps]) {
      await box.sendKeys(keys.length > 1 ? Key.chord(...keys) : keys[0]);
      await waitFor(async () => {
        const now = await hits();
        return now.current === index && now.place > 0 && now.place < 1;
      }, { what: `hit ${index + 1} current and in view`, timeout: 10_000 });
      assert.match((await hits()).counter, new RegExp(`^${index + 1}\\D+${first.count}$`));
    }
    await box.clear();
    await app.evaluate(() => {
      const input = document.querySelector("input.search");
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
  });

  it("keeps the split view's panes on the same source lines as either is scrolled", async () => {
    const lines = bookText({ chapters: CHAPTERS }).split("\n");
    const lineOf = (start) => lines.findIndex((l) => l.startsWith(start)) + 1;
    await app.evaluate(() => {
      const view = document.querySelector("select.view");
      view.value = "split";
      view.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await app.waitForPage(() => document.querySelectorAll("pre.source-view.pane .src-line").length > 0, [], { what: "the source pane" });
    const sourceTopLine = () =>
      app.evaluate(() => {
        const view = document.querySelector("pre.source-view.pane");
        const top = view.getBoundingClientRect().top;
        // The first line whose bottom is below the pane's top, by halving over the lines.
        const all = view.querySelectorAll(".src-line");
        let lo = 0;
        let hi = all.length;
        while (lo < hi) {
          const mid = (lo + hi) >> 1;
          if (all[mid].getBoundingClientRect().bottom <= top + 1) lo = mid + 1;
          else hi = mid;
        }
        return Number(all[lo]?.getAttribute("data-line"));
      });
    await app.evaluate((title) => {
      const h = [...document.querySelectorAll("#qx-content h1")].find((e) => e.textContent === title);
      const pane = document.querySelector("main.content");
      pane.scrollTop += h.getBoundingClientRect().top - pane.getBoundingClientRect().top;
    }, chapterTitle(80));
    await waitFor(async () => (await sourceTopLine()) === lineOf(`# ${chapterTitle(80)}`), { what: "the source pane at chapter 80" });

    const target = lineOf(`# ${chapterTitle(30)}`);
    await app.evaluate((line) => {
      const view = document.querySelector("pre.source-view.pane");
      const el = view.querySelector(`.src-line[data-line="${line}"]`);
      view.scrollTop += el.getBoundingClientRect().top - view.getBoundingClientRect().top;
    }, target);
    const headingTop = (title) =>
      app.evaluate((t) => {
        const h = [...document.querySelectorAll("#qx-content h1")].find((e) => e.textContent === t);
        return h.getBoundingClientRect().top - document.querySelector("main.content").getBoundingClientRect().top;
      }, title);
    await waitFor(async () => Math.abs(await headingTop(chapterTitle(30))) < 4, { what: "the rendered pane at chapter 30" });
  });
});
