// The viewer's main loop in the real window: open from the command line, status line, title,
// re-render after another program saves the file, and an open through the native dialog.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { statSync } from "node:fs";
import { after, before, describe, it } from "node:test";

import { countWords, formatSize, sectionedDocument, writeDocument } from "../support/documents.js";
import { Profile, endAllAndCheck, launchQuex, sleep, waitFor } from "../support/harness.js";
import { visibleWindowTitles } from "../support/x11.js";

const EXT_REFRESH = { zh: "文件已在外部修改，自动刷新 ✓", en: "File modified externally, auto-refreshed ✓" };
// The harness starts the viewer in English.
const RENDER_DONE = (words) => new RegExp(`^Rendered in [\\d,]+ ms · ${words.toLocaleString("en-US")} words?$`);
const opened = (name, path) => `Opened ${name} (UTF-8, ${formatSize(statSync(path).size)})`;

// Records every text the status line shows from now on, in order.
function watchStatus() {
  window.__statusHistory = [];
  const record = () => {
    const text = document.querySelector("footer.statusbar > span")?.textContent ?? null;
    if (text !== null && text !== window.__statusHistory.at(-1)) window.__statusHistory.push(text);
  };
  record();
  new MutationObserver(record).observe(document.body, { subtree: true, childList: true, characterData: true });
}

describe("the viewer in the real window", () => {
  const profile = new Profile();
  const docText = sectionedDocument(30, { bodyOf: (i) => `Words of section ${i} 中文 ${i}.` });
  const doc = writeDocument(profile.file("doc.md"), docText);
  const pickedText = "# Picked\n\nChosen in the open dialog, 一二三.\n";
  const picked = writeDocument(profile.file("picked.md"), pickedText);
  let app;

  before(async () => {
    app = await launchQuex({ args: [doc], profile, env: { QUEX_TEST_OPEN_DIALOG: picked } });
  });

  after(() => endAllAndCheck(() => profile.remove()));

  const articleHas = (text) =>
    app.waitForPage((t) => document.querySelector("article.qx-content")?.textContent.includes(t), [text], {
      what: `the article to show "${text}"`,
    });

  it("shows the command-line document with its name in the page and window titles", async () => {
    await articleHas("Section 30");
    await app.waitForStdout(/^\[QUEX\] File opened: doc\.md$/);
    const view = await app.evaluate(() => ({
      title: document.title,
      heading: document.querySelector("article.qx-content h1")?.textContent,
      name: document.querySelector(".topbar .title strong")?.textContent,
      badges: [...document.querySelectorAll(".topbar .badge")].map((b) => b.textContent),
    }));
    assert.equal(view.title, "doc.md — QUEX");
    assert.equal(view.heading, "Title");
    assert.equal(view.name, "doc.md");
    assert.ok(view.badges.includes("UTF-8"), JSON.stringify(view.badges));
    const pid = app.programPid;
    await waitFor(() => visibleWindowTitles(pid).includes("doc.md — QUEX"), { what: "the native window title" });
    assert.deepEqual(visibleWindowTitles(pid), ["doc.md — QUEX"]);
  });

  it("re-renders when another program rewrites the file, keeping the reader's place", async () => {
    await articleHas("Section 30");
    // Bring "Section 20" just above the top of the reading pane, the way a reader scrolls there:
    // its first paragraph is the first text visible.
    const target = await app.evaluate(() => {
      const pane = document.querySelector(".content");
      const heading = [...document.querySelectorAll(".qx-content h2")].find((h) => h.textContent === "Section 20");
      pane.scrollTop += heading.getBoundingClientRect().top - pane.getBoundingClientRect().top + 60;
      return { id: heading.id, scrolled: pane.scrollTop };
    });
    assert.ok(target.id, "the heading has an id");
    assert.ok(target.scrolled > 0);
    // The heading's and the first visible paragraph's tops relative to the pane.
    const place = () =>
      app.evaluate((id) => {
        const paneTop = document.querySelector(".content").getBoundingClientRect().top;
        const heading = document.getElementById(id);
        const first = [...document.querySelectorAll(".qx-content > *")].find((e) => e.getBoundingClientRect().bottom > paneTop + 1);
        return { heading: heading.getBoundingClientRect().top - paneTop, first: first.textContent, firstTop: first.getBoundingClientRect().top - paneTop };
      }, target.id);
    const before = await place();
    assert.equal(before.first, "Words of section 20 中文 20.");
    // The outline names the section whose heading is just above the pane's top.
    await app.waitForPage(() => document.querySelector(".outline a.active")?.textContent === "Section 20", [], {
      what: "Section 20 as the active outline entry",
    });

    await app.evaluate(watchStatus);
    const lang = await app.evaluate(() => window.__QUEX_LANG__);
    assert.ok(lang in EXT_REFRESH, `the test knows the refresh text of ${lang}`);
    // Fifteen new paragraphs above the heading: without keeping the place the view would move
    // far down. The first visible paragraph itself is rewritten too: the heading above it holds
    // the place, so the rewritten paragraph starts where the old one did.
    const inserted = Array.from({ length: 15 }, (_, i) => `Inserted paragraph ${i + 1}, 新增.`).join("\n\n");
    const newText = docText.replace("## Section 20", `${inserted}\n\n## Section 20`).replace("Words of section 20 ", "Rewritten words 20 ");
    const staged = writeDocument(profile.file("staged.md"), newText);
    // A save before the watcher's first poll (500 ms after the open) only sets its baseline and is
    // never reported; on a busy machine the steps above can finish sooner than that.
    await sleep(1500);
    execFileSync("cp", [staged, doc]);

    await articleHas("Rewritten words 20");
    await articleHas("Inserted paragraph 15");
    const history = await app.waitForPage(
      () => (/Rendered in /.test(window.__statusHistory.at(-1)) ? window.__statusHistory : null),
      [],
      { what: "the render status after the reload" },
    );
    // The change notice comes first and stays, joined by the render's figures.
    const refreshAt = history.indexOf(EXT_REFRESH[lang]);
    assert.ok(refreshAt >= 0, `the refresh text was shown: ${JSON.stringify(history)}`);
    assert.equal(history.at(-1).slice(0, EXT_REFRESH[lang].length + 3), `${EXT_REFRESH[lang]} · `);
    assert.match(history.at(-1).slice(EXT_REFRESH[lang].length + 3), RENDER_DONE(countWords(newText)));
    assert.ok(history.length - 1 > refreshAt, "the render text follows the refresh text");

    const after = await place();
    assert.ok(Math.abs(after.heading - before.heading) <= 2, `the heading at ${after.heading} px, was ${before.heading} px`);
    assert.equal(after.first, "Rewritten words 20 中文 20.");
    assert.ok(Math.abs(after.firstTop - before.firstTop) <= 2, `the paragraph at ${after.firstTop} px, was ${before.firstTop} px`);
    assert.equal(await app.evaluate(() => document.querySelector(".outline a.active")?.textContent), "Section 20");
    assert.equal(await app.evaluate(() => document.title), "doc.md — QUEX");
  });

  describe("an open through the native dialog", () => {
    const renderDone = RENDER_DONE(countWords(pickedText));
    let history;

    before(async () => {
      // Close the document, then Open on the home screen; the dialog answers with picked.md.
      await app.driver.findElement({ css: ".topbar button.ghost" }).click();
      await app.waitForPage(() => document.querySelector(".home-actions button.primary") !== null, [], { what: "the home screen" });
      await app.evaluate(watchStatus);
      await app.driver.findElement({ css: ".home-actions button.primary" }).click();
      await articleHas("Chosen in the open dialog");
      // The line still shows the previous document's status at first; wait for this open's two.
      history = await app.waitForPage(
        (openText, renderSource) => {
          const h = window.__statusHistory;
          return h.includes(openText) && h.some((t) => new RegExp(renderSource).test(t)) ? h : null;
        },
        [opened("picked.md", picked), renderDone.source],
        { what: "the open and render statuses of picked.md" },
      );
    });

    it("shows the new document and writes both the open and the render status", async () => {
      assert.equal(await app.evaluate(() => document.title), "picked.md — QUEX");
      assert.ok(history.includes(opened("picked.md", picked)), JSON.stringify(history));
      assert.ok(history.some((t) => renderDone.test(t)), JSON.stringify(history));
    });

    // The render reports after the open's own status, so the render figures stay showing.
    it("leaves the render status showing, after the open status", async () => {
      const openAt = history.indexOf(opened("picked.md", picked));
      const renderAt = history.findIndex((t) => renderDone.test(t));
      assert.ok(openAt >= 0 && renderAt > openAt, JSON.stringify(history));
      assert.match(await app.status(), renderDone);
    });
  });
});
