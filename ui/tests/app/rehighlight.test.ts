// Redoing only the marks when the search text is all that changed since a finished insertion.
import { describe, expect, it } from "vitest";
import { canRehighlight, insertArticle, insertionCount, rehighlightArticle, settledInsertion, type SettledInsertion } from "../../src/app/insertion";
import { clearHits, highlightHits } from "../../src/render/search";

const marks = { clear: clearHits, highlight: highlightHits };

async function inserted(html: string) {
  const article = document.createElement("article");
  await insertArticle(article, { html, searchText: "", enhance: async () => {}, highlight: highlightHits });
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
    await insertArticle(article, { html: "<p>y</p>", searchText: "", enhance: async () => {}, highlight: highlightHits });
    expect(canRehighlight(article, settled, [article, result, false])).toBe(false);
  });
});

describe("rehighlightArticle", () => {
  it("replaces the marks, clears them for a blank text and advances the counter", async () => {
    const article = await inserted("<p>alpha beta</p>");
    let settled: SettledInsertion = { inputs: ["k"], count: insertionCount(article) };
    settled = rehighlightArticle(article, settled, " alpha ", marks);
    expect(article.innerHTML).toBe('<p><mark class="hit">alpha</mark> beta</p>');
    settled = rehighlightArticle(article, settled, "beta", marks);
    expect(article.innerHTML).toBe('<p>alpha <mark class="hit">beta</mark></p>');
    settled = rehighlightArticle(article, settled, "   ", marks);
    expect(article.innerHTML).toBe("<p>alpha beta</p>");
    expect(settled).toEqual({ inputs: ["k"], count: 4 });
    expect(insertionCount(article)).toBe(4);
    expect(canRehighlight(article, settled, ["k"])).toBe(true);
  });
});
