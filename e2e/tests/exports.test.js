// The exports in the real window: each toolbar export writes its file where the save dialog
// pointed, the files are what they claim to be, and a cancelled dialog writes nothing.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, linkSync, lstatSync, mkdirSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { writeDocument } from "../support/documents.js";
import { Profile, endAllAndCheck, launchQuex, sleep, waitFor } from "../support/harness.js";
import { BUTTONS, press, writtenFile } from "../support/toolbar.js";

// The status texts in the two languages a test machine starts in.
const EXPORTED = { zh: "导出成功", en: "Exported" };
const COPIED_RICH = { zh: "已复制富文本（可粘贴到 Word / 飞书 / 邮件）", en: "Rich text copied (paste into Word / Docs / email)" };

// The interface language the page chose at start.
async function textOf(app, table) {
  const lang = await app.evaluate(() => window.__QUEX_LANG__);
  assert.ok(lang in table, `the test knows the text for ${lang}`);
  return table[lang];
}
const DOCUMENT = [
  "# Exported heading",
  "",
  "A paragraph with **bold** text, a formula $x^2$ and 中文.",
  "",
  "```python",
  "print('hello')",
  "```",
  "",
  "| a | b |",
  "|---|---|",
  "| 1 | 2 |",
  "",
  "$$",
  "\\int_0^1 x\\,dx = \\frac{1}{2}",
  "$$",
  "",
].join("\n");

// Dark pixels of page 1, rendered in grey by pdftoppm at 48 dpi.
function darkPixelsOfFirstPage(file) {
  const out = execFileSync("pdftoppm", ["-f", "1", "-l", "1", "-r", "48", "-gray", file], { maxBuffer: 64 * 1024 * 1024 });
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(out.subarray(0, 40).toString("latin1"));
  assert.ok(header, "pdftoppm wrote a grey image");
  return [...out.subarray(header[0].length)].filter((v) => v < 128).length;
}

describe("exports in the real window", () => {
  const profile = new Profile();
  const doc = writeDocument(profile.file("notes.md"), DOCUMENT);
  const target = path.join(profile.file("exports"), "answer-of-the-dialog.out");
  let app;

  before(async () => {
    mkdirSync(path.dirname(target));
    app = await launchQuex({ args: [doc], profile, env: { QUEX_TEST_SAVE_DIALOG: target } });
    await app.waitForPage(() => /^Rendered in /.test(document.querySelector("footer.statusbar > span")?.textContent ?? ""), [], {
      what: "the document to render",
    });
  });

  after(() => endAllAndCheck(() => profile.remove()));

  const exportTo = async (icon) => {
    rmSync(target, { force: true });
    await press(app, icon);
    const bytes = await writtenFile(target);
    await app.waitForPage((text) => document.querySelector("footer.statusbar > span")?.textContent === text, [await textOf(app, EXPORTED)], {
      what: "the exported status",
    });
    return bytes;
  };

  it("HTML: writes the standalone file, titled with the document's name, in the document's language", async () => {
    const text = (await exportTo(BUTTONS.html)).toString("utf8");
    const head = '<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">';
    assert.ok(text.startsWith(`${head}<title>notes.md</title><style>`), text.slice(0, 200));
    assert.ok(text.endsWith("</article></body></html>"));
    assert.match(text, /<h1 id="exported-heading" dir="auto">Exported heading<\/h1>/);
    assert.match(text, /中文/);
  });

  it("PDF: writes an A4 document whose text can be read", async () => {
    const bytes = await exportTo(BUTTONS.pdf);
    assert.equal(bytes.subarray(0, 5).toString("latin1"), "%PDF-");
    const info = execFileSync("pdfinfo", [target], { encoding: "utf8" });
    assert.match(info, /^Pages:\s+1$/m);
    assert.match(info, /^Page size:.*\(A4\)$/m);
    const text = execFileSync("pdftotext", [target, "-"], { encoding: "utf8" });
    assert.match(text, /Exported heading[\s\S]*A paragraph with bold text[\s\S]*print\('hello'\)/);
    assert.ok(darkPixelsOfFirstPage(target) > 500, "page 1 shows the content");
    assert.doesNotMatch(app.stdout + app.stderr, /PDF export failed/);
  });

  it("Word: writes a .docx package with the heading and the code", async () => {
    const bytes = await exportTo(BUTTONS.word);
    assert.equal(bytes.subarray(0, 4).toString("latin1"), "PK\u0003\u0004");
    const body = execFileSync("unzip", ["-p", target, "word/document.xml"], { encoding: "utf8" });
    assert.match(body, /<w:pStyle w:val="Heading1"\/>[\s\S]*?Exported heading/);
    assert.match(body, /print\(&apos;hello&apos;\)|print\('hello'\)/);
    assert.match(body, /w:fill="F6F8FA"/);
    assert.match(body, /<m:oMathPara>/, "the display formula is an equation");
  });

  // A name planted where the dialog points: the export replaces it, and what it pointed at keeps
  // its bytes.
  const planted = [
    { what: "PDF over a link to another file", icon: BUTTONS.pdf, magic: "%PDF-", plant: (victim) => symlinkSync(victim, target) },
    { what: "HTML over a link to another file", icon: BUTTONS.html, magic: "<!doctype", plant: (victim) => symlinkSync(victim, target) },
    { what: "Word over a hard link of another file", icon: BUTTONS.word, magic: "PK", plant: (victim) => linkSync(victim, target) },
  ];
  for (const c of planted) {
    it(`${c.what}: replaces the name, never writes through it`, async () => {
      const victim = profile.file("victim.txt");
      writeFileSync(victim, "the victim's bytes");
      rmSync(target, { force: true });
      c.plant(victim);
      const inode = lstatSync(target).ino;
      await press(app, c.icon);
      await waitFor(() => lstatSync(target).ino !== inode, { timeout: 120_000, interval: 250, what: "the planted name to be replaced" });
      assert.ok(lstatSync(target).isFile());
      assert.equal(readFileSync(target, "latin1").slice(0, c.magic.length), c.magic);
      assert.equal(readFileSync(victim, "utf8"), "the victim's bytes");
      assert.deepEqual(readdirSync(path.dirname(target)), [path.basename(target)], "no temporary file is left");
    });
  }

  it("rich copy: reports the copy", async () => {
    assert.equal(await app.status(), await textOf(app, EXPORTED));
    await press(app, BUTTONS.copyRich);
    await app.waitForPage(
      (text) => document.querySelector("footer.statusbar > span")?.textContent === text,
      [await textOf(app, COPIED_RICH)],
      { what: "the rich-copy status" },
    );
  });

  // The dialog given another name of the open document itself: no export is written over it (the
  // page falls back to a download, as for any refused write).
  for (const [what, icon] of [["HTML", BUTTONS.html], ["Word", BUTTONS.word]]) {
    it(`${what} onto a hard link of the open document: refused, and the document keeps its bytes`, async () => {
      rmSync(target, { force: true });
      linkSync(doc, target);
      const seen = app.stdout.length;
      await press(app, icon);
      await waitFor(() => /save through the shell failed.*never writes over a document/.test(app.stdout.slice(seen)), {
        timeout: 60_000,
        what: "the refused write",
      });
      assert.equal(readFileSync(doc, "utf8"), DOCUMENT);
      assert.equal(lstatSync(target).ino, lstatSync(doc).ino, "the link is left as it was");
    });
  }
});

describe("a cancelled save dialog in the real window", () => {
  const profile = new Profile();
  const doc = writeDocument(profile.file("notes.md"), DOCUMENT);
  let app;

  before(async () => {
    // An empty answer is a cancel.
    app = await launchQuex({ args: [doc], profile, env: { QUEX_TEST_SAVE_DIALOG: "" } });
    await app.waitForPage(() => /^Rendered in /.test(document.querySelector("footer.statusbar > span")?.textContent ?? ""), [], {
      what: "the document to render",
    });
  });

  after(() => endAllAndCheck(() => profile.remove()));

  it("writes nothing, downloads nothing and leaves the status", async () => {
    const status = await app.status();
    await press(app, BUTTONS.html);
    await press(app, BUTTONS.word);
    // Nothing announces a cancel: give the page time to act, then look.
    await sleep(3000);
    assert.equal(await app.status(), status);
    const downloads = path.join(profile.home, "Downloads");
    assert.deepEqual(existsSync(downloads) ? execFileSync("ls", ["-A", downloads], { encoding: "utf8" }) : "", "");
    assert.doesNotMatch(app.stdout, /download saved to/);
  });
});
