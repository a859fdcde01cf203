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
const RENDER_DONE = (words) => new RegExp(`^渲染完成 \\d+ms · ${words} 字$`);
const opened = (name, path) => `已打开 ${name}（UTF-8，${formatSize(statSync(path).size)}）`;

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

  after(async () => {
    try {
      await endAllAndCheck();
    } finally {
      profile.remove();
    }
  });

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

  it("re-renders when another program rewrites the file, keeping the heading at the top", async () => {
    await articleHas("Section 30");
    // Bring "Section 20" to the top of the reading pane, the way a reader scrolls there.
    const target = await app.evaluate(() => {
      const pane = document.querySelector(".content");
      const heading = [...document.querySelectorAll(".qx-content h2")].find((h) => h.textContent === "Section 20");
      pane.scrollTop += heading.getBoundingClientRect().top - 40;
      return { id: heading.id, top: heading.getBoundingClientRect().top, scrolled: pane.scrollTop };
    });
    assert.ok(target.id, "the heading has an id");
    assert.ok(target.scrolled > 0);
    const nearTop = () =>
      app.evaluate(() => {
        // h1–h3 whose top is at most 80 px below the viewport top; the lowest one wins.
        let best = null;
        for (const h of document.querySelectorAll(".qx-content h1,.qx-content h2,.qx-content h3")) {
          const top = h.getBoundingClientRect().top;
          if (top <= 80 && (best === null || top > best.top)) best = { id: h.id, top };
        }
        return best?.id ?? null;
      });
    assert.equal(await nearTop(), target.id);

    await app.evaluate(watchStatus);
    const lang = await app.evaluate(() => window.__QUEX_LANG__);
    assert.ok(lang in EXT_REFRESH, `the test knows the refresh text of ${lang}`);
    // Fifteen new paragraphs above the heading: without restoring the place it would move far down.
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
      () => (/^渲染完成 /.test(window.__statusHistory.at(-1)) ? window.__statusHistory : null),
      [],
      { what: "the render status after the reload" },
    );
    const refreshAt = history.indexOf(EXT_REFRESH[lang]);
    assert.ok(refreshAt >= 0, `the refresh text was shown: ${JSON.stringify(history)}`);
    assert.match(history.at(-1), RENDER_DONE(countWords(newText)));
    assert.ok(history.length - 1 > refreshAt, "the render text follows the refresh text");

    // The place is restored on the next frame after the render: wait for the heading to settle.
    const place = await app.waitForPage(
      (id) => {
        const pane = document.querySelector(".content");
        const heading = document.getElementById(id);
        const offset = heading.getBoundingClientRect().top - pane.getBoundingClientRect().top;
        const margin = parseFloat(getComputedStyle(heading).scrollMarginTop) || 0;
        return Math.abs(offset - margin) <= 1 ? { offset, margin, text: heading.textContent } : null;
      },
      [target.id],
      { what: "Section 20 back at the top of the pane" },
    );
    assert.equal(place.text, "Section 20");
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
