// Search in a real page: the marks and the "k of N" counter, stepping through the hits, the
// results list, the toggles, and the source and split views.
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

function marks(page: Page, root = ".qx-content"): Promise<string[]> {
  return page.locator(`${root} mark.hit`).evaluateAll((els) => els.map((e) => e.textContent ?? ""));
}

function counter(page: Page): Promise<string | null> {
  return page.evaluate(() => document.querySelector(".actions > span.hits")?.textContent ?? null);
}

async function search(page: Page, text: string): Promise<void> {
  await page.locator("input.search").fill(text);
}

// The current hit: its index among the marks, and where it stands in its pane (0 top, 1 bottom).
function current(page: Page, pane = "main.content"): Promise<{ index: number; place: number }> {
  return page.evaluate((sel) => {
    const all = [...document.querySelectorAll("mark.hit")];
    const mark = document.querySelector("mark.hit.current");
    const box = document.querySelector(sel)?.getBoundingClientRect();
    if (!mark || !box) return { index: -1, place: Number.NaN };
    const m = mark.getBoundingClientRect();
    return { index: all.indexOf(mark), place: (m.top + m.height / 2 - box.top) / box.height };
  }, pane);
}

const inView = (c: { place: number }) => c.place > 0 && c.place < 1;

describe("marks and the counter", () => {
  // [search text, document, marks, counter]
  const cases: [string, string, string[], string][] = [
    ["a", "banana", ["a", "a", "a"], "1/3 处"],
    ["aa", "aaaa", ["aa", "aa"], "1/2 处"],
    [" foo", "foo\n\nbar foo\n\nxfoo", ["foo", "foo", "foo"], "1/3 处"],
    ["FOO", "foo FOO Foo", ["foo", "FOO", "Foo"], "1/3 处"],
    ["   ", "some text", [], "0/0 处"],
    ["a & b", "a &amp; b", ["a & b"], "1/1 处"],
    // Front matter, link addresses and Markdown marks are no rendered text: they are not counted.
    [
      "needle",
      "---\ntitle: needle\n---\n[needle](https://needle.example) **needle**needle",
      ["needle", "needle", "needle"],
      "1/3 处",
    ],
  ];
  it.each(cases)("%j in %j", async (text, doc, expectedMarks, expectedCounter) => {
    const v = await openDocument(browser, inject("baseUrl"), doc);
    await search(v.page, text);
    await expect.poll(() => counter(v.page)).toBe(expectedCounter);
    expect(await marks(v.page)).toEqual(expectedMarks);
    await v.close();
  });

  it("leaves no mark of an earlier search text behind, and none once the box is empty", async () => {
    const v = await openDocument(
      browser,
      inject("baseUrl"),
      "alpha beta\n\n```mermaid\ngraph TD\n  alpha --> beta\n```\n",
    );
    await v.page.locator(".qx-content .mermaid-svg svg").waitFor();
    // Ids carry the drawing time, which a new drawing may change.
    const drawing = () =>
      v.page.locator(".qx-content .mermaid-svg svg").evaluate((s) => s.innerHTML.replace(/mmd-\d+-/g, "mmd-"));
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

  it("counts pasted text too, in the reader's language", async () => {
    const v = await openViewer(browser, inject("baseUrl"), { bridge: {}, storage: { "quex-lang": "de" } });
    await pasteDocument(v.page, "pasted words, more words");
    await search(v.page, "words");
    await expect.poll(() => counter(v.page)).toBe("1 von 2");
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

  it("counts what it marks across a long table in parts and blocks far off screen", async () => {
    const rows = Array.from({ length: 3000 }, (_, i) => `| r${i} ${i % 7 === 0 ? "needle needle" : "x"} | c |`).join(
      "\n",
    );
    const filler = Array.from({ length: 300 }, (_, i) => `Paragraph ${i}${i % 10 === 0 ? " with a needle" : ""}.`).join(
      "\n\n",
    );
    const v = await openDocument(browser, inject("baseUrl"), `| a | b |\n|---|---|\n${rows}\n\n${filler}`);
    await search(v.page, "needle");
    await expect.poll(() => counter(v.page), { timeout: 20_000 }).toMatch(/^1\/\d+ 处$/);
    const count = Number((await counter(v.page))!.split(/[/ ]/)[1]);
    expect(count).toBe(2 * Math.ceil(3000 / 7) + 30);
    expect((await marks(v.page)).length).toBe(count);
    await v.close();
  });
});

describe("stepping through the hits", () => {
  const filler = "Filler text. ".repeat(100);
  const DOC = Array.from({ length: 120 }, (_, i) => `Line ${i + 1} has the needle in it.\n\n${filler}`).join("\n\n");

  it("goes on with Enter, back with Shift+Enter, round the ends, with F3 and Ctrl+G too", async () => {
    const v = await openDocument(browser, inject("baseUrl"), DOC);
    const box = v.page.locator("input.search");
    await search(v.page, "needle");
    await expect.poll(() => counter(v.page)).toBe("1/120 处");
    expect((await current(v.page)).index).toBe(0);
    // [key, counter after it, current index]
    const steps: [string, string, number][] = [
      ["Enter", "2/120 处", 1],
      ["Enter", "3/120 处", 2],
      ["Shift+Enter", "2/120 处", 1],
      ["Shift+Enter", "1/120 处", 0],
      ["Shift+Enter", "120/120 处", 119],
      ["Enter", "1/120 处", 0],
      ["F3", "2/120 处", 1],
      ["Shift+F3", "1/120 处", 0],
      ["Control+g", "2/120 处", 1],
      ["Control+Shift+G", "1/120 处", 0],
    ];
    for (const [key, expected, index] of steps) {
      await box.press(key);
      await expect.poll(() => counter(v.page), { message: key }).toBe(expected);
      await expect
        .poll(async () => inView(await current(v.page)), { message: `${key}: the current hit in view` })
        .toBe(true);
      expect((await current(v.page)).index).toBe(index);
    }
    // The box keeps the focus, so Enter goes on stepping.
    expect(await v.page.evaluate(() => document.activeElement?.matches("input.search"))).toBe(true);
    await v.close();
  });

  it("starts from the reader's place: the first hit at or below the top of the view", async () => {
    const v = await openDocument(browser, inject("baseUrl"), DOC);
    await v.page.evaluate(() => {
      const pane = document.querySelector("main.content")!;
      const paragraph = [...document.querySelectorAll(".qx-content p")].find((p) =>
        p.textContent?.startsWith("Line 40 "),
      );
      pane.scrollTop += paragraph!.getBoundingClientRect().top - pane.getBoundingClientRect().top - 5;
    });
    await search(v.page, "needle");
    await expect.poll(() => counter(v.page)).toBe("40/120 处");
    await v.page.locator("input.search").press("Enter");
    await expect.poll(() => counter(v.page)).toBe("41/120 处");
    await v.close();
  });

  it("marks the current hit in a colour of its own in both themes", async () => {
    const v = await openDocument(browser, inject("baseUrl"), "one two one");
    await search(v.page, "one");
    await expect.poll(() => counter(v.page)).toBe("1/2 处");
    const colours = () =>
      v.page.evaluate(() => [...document.querySelectorAll("mark.hit")].map((m) => getComputedStyle(m).backgroundColor));
    const light = await colours();
    await v.page.keyboard.press("Escape");
    await v.page.keyboard.press("t");
    await expect.poll(() => v.page.evaluate(() => document.documentElement.dataset.theme)).toBe("dark");
    await expect.poll(() => counter(v.page)).toBe("1/2 处");
    const dark = await colours();
    for (const [current, other] of [light, dark]) expect(current).not.toBe(other);
    expect(dark).not.toEqual(light);
    await v.close();
  });
});

describe("the results list", () => {
  const filler = "Filler text. ".repeat(40);
  const DOC = Array.from(
    { length: 250 },
    (_, i) => `## Part ${i + 1}\n\nLine ${i + 1} has the **needle** in it.\n\n${filler}`,
  ).join("\n\n");
  const entries = (page: Page) => page.locator(".sidebar .results button.result");

  it("lists every hit in rendered text, a page at a time, each leading to its own hit", async () => {
    const v = await openDocument(browser, inject("baseUrl"), DOC);
    await search(v.page, "needle");
    await expect.poll(() => counter(v.page)).toBe("1/250 处");
    // Above the outline of 250 headings, in the side bar's first screen.
    const top = await v.page.locator(".sidebar .search-panel").evaluate((el) => el.getBoundingClientRect().top);
    expect(top).toBeLessThan(200);
    expect(await entries(v.page).count()).toBe(200);
    await v.page.locator(".sidebar .more-results").click();
    expect(await entries(v.page).count()).toBe(250);
    expect(await v.page.locator(".sidebar .more-results").count()).toBe(0);
    // Rendered text, not the source's "**", and the hit's own source line (3, 9, 15, …).
    expect(await entries(v.page).nth(2).textContent()).toBe("15Line 3 has the needle in it.");
    for (const k of [0, 137, 249]) {
      await entries(v.page).nth(k).click();
      await expect.poll(() => counter(v.page)).toBe(`${k + 1}/250 处`);
      await expect.poll(async () => inView(await current(v.page))).toBe(true);
      expect((await current(v.page)).index).toBe(k);
    }
    await v.close();
  });

  it("finds with letter case compared and whole words only", async () => {
    const v = await openDocument(browser, inject("baseUrl"), "Cat cat catalog bobcat CAT");
    await search(v.page, "cat");
    await expect.poll(() => counter(v.page)).toBe("1/5 处");
    const [matchCase, wholeWord] = [
      v.page.locator(".search-toggles input").nth(0),
      v.page.locator(".search-toggles input").nth(1),
    ];
    await wholeWord.check();
    await expect.poll(() => marks(v.page)).toEqual(["Cat", "cat", "CAT"]);
    await matchCase.check();
    await expect.poll(() => marks(v.page)).toEqual(["cat"]);
    expect(await counter(v.page)).toBe("1/1 处");
    await wholeWord.uncheck();
    await expect.poll(() => marks(v.page)).toEqual(["cat", "cat", "cat"]);
    await v.close();
  });
});

describe("source and split views", () => {
  const sections = Array.from(
    { length: 40 },
    (_, i) => `## Section ${i + 1}\n\n${"Some words to read. ".repeat(30 + (i % 5) * 20)}\n\n- one\n- two`,
  );
  const DOC = `# Title\n\n${sections.join("\n\n")}\n\nA ${"long ".repeat(200)}line.\n`;
  const lineOf = (heading: string) => DOC.split("\n").indexOf(heading) + 1;

  async function setMode(page: Page, mode: string) {
    await page.locator("select.view").selectOption(mode);
  }

  it("numbers the source lines, wraps them and marks the search in them", async () => {
    const v = await openDocument(browser, inject("baseUrl"), DOC);
    await setMode(v.page, "source");
    const view = v.page.locator("main.content pre.source-view");
    await view.waitFor();
    const facts = await view.evaluate((el) => {
      const lines = el.querySelectorAll(".src-line");
      const long = [...lines].find((l) => l.textContent!.startsWith("A long"))!;
      return {
        text: el.textContent,
        lines: lines.length,
        numbers: [...lines].slice(0, 3).map((l) => getComputedStyle(l, "::before").content),
        wraps: long.getBoundingClientRect().height > 3 * lines[0]!.getBoundingClientRect().height,
        fits: el.scrollWidth <= el.clientWidth + 1,
      };
    });
    expect(facts.text).toBe(DOC + "\n\n| end-of-run opened |\n|---|\n| ⏹ |\n");
    expect(facts.numbers).toEqual(['"1"', '"2"', '"3"']);
    expect(facts.wraps && facts.fits).toBe(true);
    await search(v.page, "Section 1");
    // Section 1, and 10 to 19: the source view's own marks.
    await expect.poll(() => counter(v.page)).toBe("1/11 处");
    expect(await marks(v.page, "pre.source-view")).toHaveLength(11);
    const first = await v.page.locator(".sidebar .results button.result").first().textContent();
    expect(first).toBe(`${lineOf("## Section 1")}## Section 1`);
    await v.close();
  });

  it("keeps both panes on the same lines as either scrolls, and a click shows the counterpart", async () => {
    const v = await openDocument(browser, inject("baseUrl"), DOC);
    // Read down to section 20 first: the source pane opens where the rendered one is.
    await v.page.evaluate(() => {
      const h = [...document.querySelectorAll(".qx-content h2")].find((e) => e.textContent === "Section 20")!;
      const pane = document.querySelector("main.content")!;
      pane.scrollTop += h.getBoundingClientRect().top - pane.getBoundingClientRect().top;
    });
    await setMode(v.page, "split");
    const source = v.page.locator("pre.source-view.pane");
    await source.waitFor();
    // The first rendered block at the top of the reading pane, and its line.
    const renderedTopLine = () =>
      v.page.evaluate(() => {
        const top = document.querySelector("main.content")!.getBoundingClientRect().top;
        const block = [...document.querySelectorAll(".qx-content > [data-line]")].find(
          (b) => b.getBoundingClientRect().bottom > top + 1,
        );
        return Number(block?.getAttribute("data-line"));
      });
    // The line at the top of the source pane.
    const sourceTopLine = () =>
      source.evaluate((el) => {
        const top = el.getBoundingClientRect().top;
        const line = [...el.querySelectorAll(".src-line")].find((l) => l.getBoundingClientRect().bottom > top + 1);
        return Number(line?.getAttribute("data-line"));
      });
    const headingTop = (text: string) =>
      v.page.evaluate((t) => {
        const h = [...document.querySelectorAll(".qx-content h2")].find((e) => e.textContent === t)!;
        return h.getBoundingClientRect().top - document.querySelector("main.content")!.getBoundingClientRect().top;
      }, text);

    await expect.poll(async () => Math.abs((await sourceTopLine()) - (await renderedTopLine()))).toBeLessThanOrEqual(2);
    expect(await renderedTopLine()).toBeGreaterThan(1);

    await v.page.evaluate(() => {
      const h = [...document.querySelectorAll(".qx-content h2")].find((e) => e.textContent === "Section 30")!;
      const pane = document.querySelector("main.content")!;
      pane.scrollTop += h.getBoundingClientRect().top - pane.getBoundingClientRect().top;
    });
    await expect.poll(sourceTopLine).toBe(lineOf("## Section 30"));

    await source.evaluate((el, line) => {
      const target = el.querySelector(`.src-line[data-line="${line}"]`)!;
      el.scrollTop += target.getBoundingClientRect().top - el.getBoundingClientRect().top;
    }, lineOf("## Section 10"));
    await expect.poll(async () => Math.abs(await headingTop("Section 10"))).toBeLessThan(4);

    // A click on a rendered heading brings its source line into view, and back.
    await v.page.locator(".qx-content h2", { hasText: /^Section 3$/ }).click();
    const shown = v.page.locator(`pre.source-view .src-line.counterpart`);
    await expect.poll(() => shown.getAttribute("data-line")).toBe(String(lineOf("## Section 3")));
    await source.locator(`.src-line[data-line="${lineOf("## Section 25")}"]`).click();
    await expect.poll(() => v.page.locator(".qx-content .counterpart").textContent()).toBe("Section 25");
    expect(Math.abs((await headingTop("Section 25")) - 300)).toBeLessThan(320);
    await v.close();
  });
});
