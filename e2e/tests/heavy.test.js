// Documents the parser cannot take, in the real window: shown as their own text, with a status
// line that says the render failed and names the document, whether opened or saved over another.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, describe, it } from "node:test";

import { writeDocument } from "../support/documents.js";
import { Profile, endAllAndCheck, launchQuex, sleep } from "../support/harness.js";

const DEEP_QUOTES = `${"> ".repeat(10_000)}deep quoted words\n`;
const FAILED = { zh: "渲染失败：", en: "Render failed: " };
const REFRESHED = /自动刷新 ✓|auto-refreshed ✓/;

// The status line, the article's text and the side bar's diagnostics.
function view() {
  const article = document.querySelector("article.qx-content");
  return {
    status: document.querySelector("footer.statusbar > span")?.textContent ?? "",
    text: article?.textContent ?? "",
    pre: article?.querySelectorAll("pre").length ?? 0,
    blockquotes: article?.querySelectorAll("blockquote").length ?? 0,
    diagnostics: Array.from(document.querySelectorAll("ul.diags li"), (li) => li.textContent),
    lang: window.__QUEX_LANG__,
  };
}

async function failedView(app, name) {
  return app.waitForPage(
    (name) => {
      const status = document.querySelector("footer.statusbar > span")?.textContent ?? "";
      return status.includes(name) && /失败|failed/.test(status);
    },
    [name],
    { what: `the failed-render status naming ${name}`, timeout: 30_000 },
  ).then(() => app.evaluate(view));
}

function assertFallback(v, name) {
  assert.ok(v.lang in FAILED, `the test knows the failure text of ${v.lang}`);
  assert.ok(v.status.startsWith(`${FAILED[v.lang]}${name} (`), v.status);
  assert.doesNotMatch(v.status, REFRESHED);
  assert.equal(v.pre, 1);
  assert.equal(v.blockquotes, 0);
  assert.equal(v.text, DEEP_QUOTES);
  assert.equal(v.diagnostics.length, 1);
  assert.match(v.diagnostics[0], /纯文本|plain text/);
}

describe("documents past the parser's limits", () => {
  after(async () => {
    await endAllAndCheck();
  });

  it("opened from the command line: the text, a failure status naming the document", async () => {
    const profile = new Profile();
    const doc = writeDocument(profile.file("deep-quotes.md"), DEEP_QUOTES);
    const app = await launchQuex({ args: [doc], profile });
    try {
      assertFallback(await failedView(app, "deep-quotes.md"), "deep-quotes.md");
    } finally {
      await app.quit();
    }
  });

  it("saved over an open document: no refresh success, and the old content is gone", async () => {
    const profile = new Profile();
    const doc = writeDocument(profile.file("notes.md"), "# Notes\n\nThe first version, 第一版.\n");
    const staged = writeDocument(profile.file("staged.md"), DEEP_QUOTES);
    const app = await launchQuex({ args: [doc], profile });
    try {
      await app.waitForPage(() => document.querySelector("article.qx-content h1")?.textContent === "Notes", [], {
        what: "the first version",
      });
      // A save before the watcher's first poll only sets its baseline.
      await sleep(1500);
      execFileSync("cp", [staged, doc]);
      const v = await failedView(app, "notes.md");
      assertFallback(v, "notes.md");
      assert.doesNotMatch(v.text, /first version/);
    } finally {
      await app.quit();
    }
  });

  // WebKit breaks a long word held in several text nodes many times slower than in one (a 2 MB
  // token froze the window for 48 s): the article gets it whole, in one node.
  it("a paragraph's 300,000-letter word arrives whole, in one text node", async () => {
    const profile = new Profile();
    const word = `${"a".repeat(300_000)}z`;
    const doc = writeDocument(profile.file("word.md"), `# Word\n\n${word}\n`);
    const app = await launchQuex({ args: [doc], profile });
    try {
      const p = await app.waitForPage(
        () => {
          const para = document.querySelector("article.qx-content p");
          return para && { nodes: para.childNodes.length, length: para.textContent.length };
        },
        [],
        { what: "the paragraph", timeout: 60_000 },
      );
      assert.deepEqual(p, { nodes: 1, length: word.length });
    } finally {
      await app.quit();
    }
  });
});
