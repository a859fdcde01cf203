// PDF export in the real window, checked from the file itself: every block of a long chapter and
// of a document with every feature is in the text in order, in both themes and at two window
// widths; the page is A4, the outline lists the headings on their pages, the links work, the
// document properties come from the front matter, and paper stays light in the dark theme. Long
// READMEs in English, Chinese, Japanese, Hebrew and Arabic keep every heading in the outline on its page,
// every web link clickable and their text searchable, with numbered pages and page margins, and
// no page ends with a heading.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { rmSync } from "node:fs";
import { after, before, describe, it } from "node:test";

import { LAST_CELL, TABLE_WORDS, writeChapter, writeFeatures, writeScriptReadme } from "../support/pdfDocuments.js";
import { assertInOrder, pdfFontNames, pdfInfo, pdfLang, pdfStructure, pdfText, pdfWords, squeeze } from "../support/pdfFacts.js";
import { Profile, QUEX_BINARY, endAllAndCheck, launchQuex, requireBinary, waitFor } from "../support/harness.js";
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

// Text as compared with the document's: without white space and the direction marks pdftotext
// puts round right-to-left and number runs.
const bare = (text) => text.replace(/[\s\u200e\u200f\u202a-\u202e]/g, "");
// Forms a text layer must not hold: ligatures, Arabic presentation forms, CJK radicals.
const PRINTED_FORMS = /[\ufb00-\ufb4f\ufb50-\ufdff\ufe70-\ufeff\u2e80-\u2eff\u2f00-\u2fdf]/u;
// 15 mm in points, less a little for glyphs whose box reaches past their advance.
const MARGIN = 15 * (72 / 25.4) - 1;

function exportPdf(profile, input, output) {
  requireBinary();
  const r = spawnSync(QUEX_BINARY, ["--export", "pdf", input, "-o", output], {
    env: { ...process.env, GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1", ...profile.env },
    encoding: "utf8",
    timeout: 180_000,
  });
  assert.equal(r.status, 0, r.stderr);
}

describe("PDF of long READMEs in every script", () => {
  const profile = new Profile();
  after(() => profile.remove());

  for (const [script, lang] of [
    ["en", false],
    ["zh", false],
    ["ja", true],
    ["he", true],
    ["ar", true],
  ]) {
    it(`${script}: every heading in the outline on its page, every web link, searchable text, numbered pages`, () => {
      const doc = writeScriptReadme(profile.files, script, { lang });
      const file = profile.file(`readme-${script}.pdf`);
      exportPdf(profile, doc.file, file);
      const { pages } = pdfInfo(file);
      assert.ok(pages >= 20, `the document spans many pages (${pages})`);
      const pageLines = [null];
      for (let p = 1; p <= pages; p++) {
        const raw = execFileSync("pdftotext", ["-f", String(p), "-l", String(p), file, "-"], { encoding: "utf8" });
        pageLines.push(raw.split("\n").map(squeeze).filter(Boolean));
      }
      const pageText = pageLines.map((lines) => lines && lines.join(" "));

      const { outline, links } = pdfStructure(file);
      assert.deepEqual(outline.map((o) => o.title), doc.headings, "the outline lists every heading in order");
      for (const o of outline) assert.ok(bare(pageText[o.page]).includes(bare(o.title)), `"${o.title}" is on page ${o.page}`);
      assert.ok(outline.every((o, i) => i === 0 || o.page >= outline[i - 1].page), "bookmarks go forward");

      // A link broken over two lines has a rectangle on each: every annotation is one of the
      // document's links, and every link has one.
      const uris = new Set(links.map((l) => l.uri));
      assert.equal(uris.size, doc.links.length, "every web link is clickable");
      assert.deepEqual([...uris].sort(), [...doc.links].sort());

      const all = bare(pageText.slice(1).join(" "));
      for (const h of doc.headings) assert.ok(all.includes(bare(h)), `the text holds "${h}"`);
      assert.doesNotMatch(pageText.join(" "), PRINTED_FORMS, "the text layer holds the document's own characters");

      const tagged = pdfFontNames(file).filter((n) => /^[A-Z]{6}\+/.test(n));
      assert.ok(tagged.length > 0);
      assert.equal(new Set(tagged.map((n) => n.slice(0, 6))).size, tagged.length, `each subset has its own tag: ${tagged}`);

      // Each page has its number as a line of its own (which pdftotext reads out last but for a
      // table's column beside it).
      const numberLine = (p) => bare(`${p} / ${pages}`);
      pageLines.slice(1).forEach((lines, i) => assert.ok(lines.some((l) => bare(l) === numberLine(i + 1)), `page ${i + 1} has its number: ${lines.slice(-3)}`));
      for (const p of [1, Math.ceil(pages / 2), pages]) {
        // Boxes of glyphs drawn as pictures (the CJK fonts) reach high above their line: lines are
        // placed by their middles.
        const words = pdfWords(file, p).filter((w) => w.y0 < 842 - MARGIN);
        const outside = words.filter((w) => w.x0 < MARGIN || w.x1 > 595 - MARGIN || (w.y0 + w.y1) / 2 < MARGIN);
        assert.deepEqual(outside, [], `page ${p} keeps its margins`);
      }
      assert.equal(pdfLang(file), doc.lang, "the language is the document's");
      // The last line of a page is never a heading.
      const headings = new Set(doc.headings.map(bare));
      const stranded = pageLines.slice(1).filter((lines, i) => headings.has(bare(lines.filter((l) => bare(l) !== numberLine(i + 1)).at(-1) ?? "")));
      assert.deepEqual(stranded, [], "no page ends with a heading");
      if (script === "en") {
        const raw = execFileSync("pdftotext", ["-f", "1", "-l", "2", file, "-"], { encoding: "utf8" });
        for (const w of TABLE_WORDS) assert.equal(raw.match(new RegExp(`\\b${w}\\b`, "g"))?.length, 2, `"${w}" is whole in its cell and its description`);
        const last = [1, 2].flatMap((p) => pdfWords(file, p)).find((w) => w.text === LAST_CELL);
        assert.ok(last && last.x1 <= 595 - MARGIN, "a table with a long address fits the page");
      }
    });
  }
});
