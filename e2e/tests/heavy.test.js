// Documents of shapes that once had to be shown as plain text, in the real window: they render
// now, bounded where the parser bounds them, with every word kept.
import assert from "node:assert/strict";
import { after, describe, it } from "node:test";

import { writeDocument } from "../support/documents.js";
import { Profile, endAllAndCheck, launchQuex } from "../support/harness.js";

const DEEP_QUOTES = `${"> ".repeat(10_000)}deep quoted words\n`;

describe("documents of extreme shapes", () => {
  after(async () => {
    await endAllAndCheck();
  });

  it("ten thousand nested quotes: nested as deep as the parser goes, the words kept, no failure", async () => {
    const profile = new Profile();
    const doc = writeDocument(profile.file("deep-quotes.md"), DEEP_QUOTES);
    const app = await launchQuex({ args: [doc], profile });
    try {
      const v = await app.waitForPage(
        () => {
          const article = document.querySelector("article.qx-content");
          const status = document.querySelector("footer.statusbar > span")?.textContent ?? "";
          if (!article?.textContent.includes("deep quoted words")) return null;
          return {
            status,
            quotes: article.querySelectorAll("blockquote").length,
            fallback: article.querySelectorAll("pre.plain-text-fallback").length,
            diagnostics: Array.from(document.querySelectorAll("ul.diags li"), (li) => li.textContent),
          };
        },
        [],
        { what: "the nested quotes", timeout: 30_000 },
      );
      assert.ok(v.quotes > 10 && v.quotes <= 200, `${v.quotes} nested quotes`);
      assert.equal(v.fallback, 0);
      assert.doesNotMatch(v.status, /失败|failed/);
      assert.deepEqual(v.diagnostics, []);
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
