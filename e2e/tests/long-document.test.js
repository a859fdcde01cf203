// A 1.2 MB book from the command line in the real window: its first screen shows while the rest
// is still being rendered, and then the whole book is there, in order, with its outline.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { bookText, chapterTitle, writeBook } from "../support/book.js";
import { Profile, endAllAndCheck, launchQuex } from "../support/harness.js";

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
    const shown = await app.evaluate(() => ({
      chapters: Array.from(document.querySelectorAll("#qx-content h1"), (h) => h.textContent),
      // The notes' own heading sits inside their section, and the outline leaves it out.
      headings: document.querySelectorAll("#qx-content > h1, #qx-content > h2").length,
      outline: document.querySelectorAll(".sidebar nav.outline a").length,
      // The last paragraph, before the notes gathered at the end.
      last: document.querySelector("#qx-content > p:last-of-type")?.textContent ?? "",
      notesLast: document.querySelector("#qx-content")?.lastElementChild?.classList.contains("footnotes") ?? false,
    }));
    assert.deepEqual(shown.chapters, Array.from({ length: CHAPTERS }, (_, i) => chapterTitle(i + 1)));
    assert.equal(shown.headings, headings);
    assert.equal(shown.outline, headings, "the outline has an entry per heading");
    const lastParagraph = bookText({ chapters: CHAPTERS }).trimEnd().split("\n").at(-1);
    assert.equal(shown.last, lastParagraph.replace(/\*\*|`/g, "").replace(/\[([^\]]*)\]\([^)]*\)/g, "$1"), "the book ends with its last paragraph");
    assert.ok(shown.notesLast, "the notes follow it");
  });
});
