// Redoing only the marks when the search text is all that changed since a finished insertion.
import { describe, expect, it } from "vitest";
import {
  canRehighlight,
  insertArticle,
  insertionCount,
  isSettled,
  rehighlightArticle,
  settledInsertion,
  whenSettled,
  type SettledInsertion,
} from "../../src/app/insertion";
import { highlightHits, highlightHitsNearFirst, plainQuery } from "../../src/enhance/search";

async function inserted(html: string) {
  const article = document.createElement("article");
  await insertArticle(article, { html, search: plainQuery(""), enhance: async () => {}, highlight: highlightHits });
  return article;
}

describe("settledInsertion", () => {
  it.each([
    ["plain content", "<p>x</p>", true],
    ["a hit mark of the document's own", '<p><mark class="hit">x</mark></p>', false],
    ["another mark", '<p><mark class="other">x</mark></p>', true],
  ])("%s can be re-marked: %s", (_name, html, settles) => {
    expect(settledInsertion(["a"], 1, html) !== null).toBe(settles);
  });
});

describe("canRehighlight", () => {
  it("holds only for the same inputs and the article's current count", async () => {
    const article = await inserted("<p>x</p>");
    const result = {};
    const settled = settledInsertion([article, result, false], insertionCount(article), "<p>x</p>");
    expect(canRehighlight(article, settled, [article, result, false])).toBe(true);
    expect(canRehighlight(article, settled, [article, {}, false])).toBe(false);
    expect(canRehighlight(article, settled, [article, result, true])).toBe(false);
    expect(canRehighlight(article, settled, [article, result])).toBe(false);
    expect(canRehighlight(article, null, [article, result, false])).toBe(false);
    await insertArticle(article, {
      html: "<p>y</p>",
      search: plainQuery(""),
      enhance: async () => {},
      highlight: highlightHits,
    });
    expect(canRehighlight(article, settled, [article, result, false])).toBe(false);
  });
});

describe("rehighlightArticle", () => {
  it("replaces the marks, clears them for a blank text and advances the counter", async () => {
    const article = await inserted("<p>alpha beta</p>");
    let settled: SettledInsertion = { inputs: ["k"], count: insertionCount(article) };
    const redo = async (text: string, expected: string) => {
      const run = rehighlightArticle(article, settled, plainQuery(text), highlightHits);
      settled = run.settled;
      expect(await run.done).toBe(true);
      expect(article.innerHTML).toBe(expected);
      expect(isSettled(article)).toBe(true);
    };
    await redo("alpha", '<p><mark class="hit">alpha</mark> beta</p>');
    await redo("beta", '<p>alpha <mark class="hit">beta</mark></p>');
    await redo("   ", "<p>alpha beta</p>");
    expect(settled).toEqual({ inputs: ["k"], count: 4 });
    expect(insertionCount(article)).toBe(4);
    expect(canRehighlight(article, settled, ["k"])).toBe(true);
  });

  it("is settled only once the marks in slices are all in, and a newer search overtakes it", async () => {
    const article = await inserted("<p>one</p><p>two</p><p>three</p>");
    const first: SettledInsertion = { inputs: ["k"], count: insertionCount(article) };
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const slow = rehighlightArticle(article, first, plainQuery("o"), (el, text, isCurrent) =>
      highlightHitsNearFirst(el, text, { isCurrent, pause: () => gate }),
    );
    expect(isSettled(article)).toBe(false);
    const quick = rehighlightArticle(article, slow.settled, plainQuery("t"), highlightHits);
    release();
    expect(await slow.done).toBe(false);
    expect(await quick.done).toBe(true);
    expect(isSettled(article)).toBe(true);
    expect(article.innerHTML).toBe(
      '<p>one</p><p><mark class="hit">t</mark>wo</p><p><mark class="hit">t</mark>hree</p>',
    );
  });
});

describe("whenSettled", () => {
  it("waits for the settled mark of the current insertion, or gives up after its limit", async () => {
    const article = await inserted("<p>x</p>");
    expect(await whenSettled(article, 1000)).toBe(true);
    const run = rehighlightArticle(
      article,
      { inputs: [], count: insertionCount(article) },
      plainQuery("x"),
      (el, text, isCurrent) =>
        highlightHitsNearFirst(el, text, { isCurrent, pause: () => new Promise((r) => setTimeout(r, 20)) }),
    );
    const waited = whenSettled(article, 5000);
    expect(isSettled(article)).toBe(false);
    expect(await waited).toBe(true);
    expect(await run.done).toBe(true);
    rehighlightArticle(article, run.settled, plainQuery("x"), () => new Promise<boolean>(() => {}));
    expect(await whenSettled(article, 30)).toBe(false);
  });
});
