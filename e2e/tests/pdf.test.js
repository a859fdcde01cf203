// PDF export in the real window, checked from the file itself: every block of a long chapter and
// of a document with every feature is in the text in order, in both themes and at two window
// widths; the page is A4, the outline lists the headings on their pages, the links work, the
// document properties come from the front matter, and paper stays light in the dark theme.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";
import { after, before, describe, it } from "node:test";

import { writeChapter, writeFeatures } from "../support/pdfDocuments.js";
import { assertInOrder, pdfInfo, pdfStructure, pdfText } from "../support/pdfFacts.js";
import { Profile, endAllAndCheck, launchQuex, waitFor } from "../support/harness.js";
import { BUTTONS, press, writtenFile } from "../support/toolbar.js";

// Share of dark pixels on page 1 (grey levels from pdftoppm at 30 dpi).
function darkShare(file) {
  const out = execFileSync("pdftoppm", ["-f", "1", "-l", "1", "-r", "30", "-gray", file], { maxBuffer: 64 * 1024 * 1024 });
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(out.subarray(0, 40).toString("latin1"));
  assert.ok(header, "pdftoppm wrote a grey image");
  const pixels = out.subarray(header[0].length);
  return pixels.filter((v) => v < 100).length / pixels.length;
}

/** Checks one exported PDF against the document it came from. */
function checkPdf(file, doc, { title, author }) {
  const info = pdfInfo(file);
  assert.match(info.size, /\(A4\)/);
  assert.equal(info.title, title);
  if (author) assert.equal(info.author, author);
  const text = pdfText(file);
  assertInOrder(text, doc.expected, file);
  const { outline, links } = pdfStructure(file);
  assert.deepEqual(
    outline.map((o) => o.title),
    doc.headings,
    "the outline lists the headings in order",
  );
  assert.equal(outline[0].depth, 0);
  assert.ok(outline.slice(1).every((o) => o.depth === 1), "the sections hang under the title");
  for (const o of outline) assert.ok(pdfText(file, o.page).includes(o.title), `"${o.title}" is on page ${o.page}`);
  assert.ok(outline.every((o, i) => i === 0 || o.page >= outline[i - 1].page), "bookmarks go forward");
  return { info, text, links };
}

for (const [name, make] of [
  ["a long chapter with figures and listings", writeChapter],
  ["a document with every feature", writeFeatures],
]) {
  describe(`PDF of ${name} in the real window`, () => {
    const profile = new Profile();
    const doc = make(profile.files);
    const target = profile.file("answer.pdf");
    let app;

    before(async () => {
      app = await launchQuex({ args: [doc.file], profile, env: { QUEX_TEST_SAVE_DIALOG: target } });
      await app.waitUntilSettled({ what: "the document to be shown", timeout: 60_000 });
    });

    after(() => endAllAndCheck(() => profile.remove()));

    for (const variant of [
      { theme: "light", width: 960 },
      { theme: "dark", width: 1280 },
    ]) {
      it(`holds every block in order, in the ${variant.theme} theme at ${variant.width} px`, async () => {
        await app.driver.manage().window().setRect({ width: variant.width, height: 800 });
        await waitFor(async () => (await app.evaluate(() => window.innerWidth)) === variant.width, { what: "the window width" });
        if ((await app.evaluate(() => document.documentElement.getAttribute("data-theme"))) !== variant.theme) {
          await app.driver.actions().sendKeys("t").perform();
          await app.waitForPage((t) => document.documentElement.getAttribute("data-theme") === t, [variant.theme], { what: "the theme" });
        }
        rmSync(target, { force: true });
        await press(app, BUTTONS.pdf);
        await writtenFile(target);
        const facts = checkPdf(target, doc, {
          title: make === writeFeatures ? "Feature Document Title" : "chapter.md",
          author: make === writeFeatures ? "Ada Example" : null,
        });
        assert.ok(darkShare(target) < 0.2, "page 1 is light paper");
        if (make === writeChapter) {
          // Figures drawn larger than the page are shrunk whole, not cut: their far corners print.
          assertInOrder(facts.text, [1, 2, 3, 4, 5].flatMap((n) => [`TopLeft${n}`, `BottomRight${n}`]), "figures");
          const notes = facts.links.filter((l) => l.target !== undefined);
          assert.ok(notes.length >= 12, "footnote references and their way back are links");
          assert.equal(facts.info.pages, notes.at(-1).page, "the last way back starts on the notes' page");
        } else {
          assert.ok(facts.links.some((l) => l.uri === "https://example.com/docs" && l.page === 1), "the web link works");
          const [ref] = facts.links.filter((l) => l.target !== undefined);
          assert.ok(ref && ref.page === 1 && ref.target === facts.info.pages, "the footnote reference leads to the notes");
        }
        assert.doesNotMatch(app.stdout + app.stderr, /PDF export failed/);
      });
    }
  });
}
