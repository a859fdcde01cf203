// Search in a real page: the marks, the counter, the results list and scrolling to a mark.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { openDocument, pasteDocument } from "./support/documents";
import { openViewer } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

function marks(page: Page): Promise<string[]> {
  return page.locator(".qx-content mark.hit").evaluateAll((els) => els.map((e) => e.textContent ?? ""));
}

function counter(page: Page): Promise<string | null> {
  return page.evaluate(() => document.querySelector(".actions > span.meta")?.textContent ?? null);
}

async function search(page: Page, text: string): Promise<void> {
  await page.locator("input.search").fill(text);
}

describe("marks and hit lines", () => {
  // [search text, document, marks, counter]
  const cases: [string, string, string[], string][] = [
    ["a", "banana", ["a", "a", "a"], "1 处命中"],
    ["aa", "aaaa", ["aa", "aa"], "1 处命中"],
    [" foo", "foo\n\nbar foo\n\nxfoo", ["foo", "foo", "foo"], "1 处命中"],
    ["FOO", "foo FOO Foo", ["foo", "FOO", "Foo"], "1 处命中"],
    ["   ", "some text", [], "0 处命中"],
    ["a & b", "a &amp; b", ["a & b"], "0 处命中"],
  ];
  it.each(cases)("%j in %j", async (text, doc, expectedMarks, expectedCounter) => {
    const v = await openDocument(browser, inject("baseUrl"), doc);
    await search(v.page, text);
    await expect.poll(() => counter(v.page)).toBe(expectedCounter);
    await expect.poll(() => marks(v.page)).toEqual(expectedMarks);
    await v.close();
  });

  it("leaves no mark of an earlier search text behind, and none once the box is empty", async () => {
    const v = await openDocument(browser, inject("baseUrl"), "alpha beta\n\n```mermaid\ngraph TD\n  alpha --> beta\n```\n");
    await v.page.locator(".qx-content .mermaid-svg svg").waitFor();
    // Ids carry the drawing time, which a new drawing may change.
    const drawing = () => v.page.locator(".qx-content .mermaid-svg svg").evaluate((s) => s.innerHTML.replace(/mmd-\d+-/g, "mmd-"));
    const svgText = await drawing();
    await search(v.page, "alpha");
    await expect.poll(() => marks(v.page)).toEqual(["alpha", "alpha"]);
    await search(v.page, "beta");
    await expect.poll(() => marks(v.page)).toEqual(["beta", "beta"]);
    await search(v.page, "");
    await expect.poll(() => marks(v.page)).toEqual([]);
    expect(await counter(v.page)).toBeNull();
    // The drawing is whole again, with its labels and style sheet as drawn.
    expect(await drawing()).toBe(svgText);
    await v.close();
  });

  it("marks pasted text without hit lines", async () => {
    const v = await openViewer(browser, inject("baseUrl"), { bridge: {} });
    await pasteDocument(v.page, "pasted words");
    await search(v.page, "words");
    await expect.poll(() => marks(v.page)).toEqual(["words"]);
    expect(await counter(v.page)).toBe("0 处命中");
    expect(await v.page.locator(".sidebar ul.diags button.link").count()).toBe(0);
    await v.close();
  });

  it("unwraps a hit mark written into the document at the first highlighting", async () => {
    const v = await openDocument(browser, inject("baseUrl"), 'one <mark class="hit">two</mark> three');
    expect(await marks(v.page)).toEqual(["two"]);
    await search(v.page, "three");
    await expect.poll(() => marks(v.page)).toEqual(["three"]);
    await search(v.page, "");
    // A fresh insertion brings the document's own mark back.
    await expect.poll(() => marks(v.page)).toEqual(["two"]);
    await v.close();
  });
});

describe("results list", () => {
  const filler = "Filler text. ".repeat(100);
  const lines = Array.from({ length: 120 }, (_, i) => `Line ${i + 1} has the needle in it.\n\n${filler}`);
  const DOC = lines.join("\n\n");

  // Where the k-th mark stands in the reading pane: 0 at the top, 1 at the bottom.
  function markPlace(page: Page, k: number): Promise<number> {
    return page.evaluate((i) => {
      const mark = document.querySelectorAll("mark.hit")[i];
      const pane = document.querySelector(".content");
      if (!mark || !pane) return Number.NaN;
      const m = mark.getBoundingClientRect();
      const p = pane.getBoundingClientRect();
      return (m.top + m.height / 2 - p.top) / p.height;
    }, k);
  }

  it("counts 120 lines, lists 50 and scrolls the third entry's mark to the middle", async () => {
    const v = await openDocument(browser, inject("baseUrl"), DOC);
    await search(v.page, "needle");
    await expect.poll(() => counter(v.page)).toBe("120 处命中");
    const entries = v.page.locator(".sidebar ul.diags button.link");
    expect(await entries.count()).toBe(50);
    expect(await entries.nth(2).textContent()).toBe("第 9 行：Line 3 has the needle in it.");
    expect(await markPlace(v.page, 2)).toBeGreaterThan(1);
    await entries.nth(2).click();
    await expect.poll(() => markPlace(v.page, 2), { timeout: 5000 }).toBeCloseTo(0.5, 1);
    await v.close();
  });

  it("does nothing for an entry beyond the last mark", async () => {
    // Three hit lines, one mark far down: the front matter and the link address are not rendered text.
    const doc = `---\ntitle: needle\n---\n[link](https://needle.example)\n\n${filler}\n\n${filler}\n\nOne needle.\n`;
    const v = await openDocument(browser, inject("baseUrl"), doc);
    await search(v.page, "needle");
    await expect.poll(() => counter(v.page)).toBe("3 处命中");
    expect(await marks(v.page)).toEqual(["needle"]);
    const offset = () => v.page.evaluate(() => document.querySelector(".content")?.scrollTop ?? Number.NaN);
    const entries = v.page.locator(".sidebar ul.diags button.link");
    await entries.nth(2).click();
    await v.page.waitForTimeout(600);
    expect(await offset()).toBe(0);
    // The first entry does lead to the one mark.
    await entries.nth(0).click();
    await expect.poll(offset, { timeout: 5000 }).toBeGreaterThan(0);
    await v.close();
  });
});
