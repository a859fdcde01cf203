// The reader's language and the document's directions: the menu on the home screen, and
// right-to-left paragraphs inside the left-to-right page.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser } from "playwright-core";
import { openDocument } from "./support/documents";
import { launchChromium } from "./support/harness.mjs";
import { openViewer } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

describe("the language menu on the home screen", () => {
  it("offers the eight languages and re-labels the screen at once", async () => {
    const v = await openViewer(browser, inject("baseUrl"), { bridge: {}, storage: { "quex-lang": "en" } });
    const menu = v.page.locator(".home select.lang");
    expect(await menu.locator("option").allInnerTexts()).toEqual([
      "中文",
      "English",
      "日本語",
      "한국어",
      "Deutsch",
      "Español",
      "Français",
      "Русский",
    ]);
    const hints = () => v.page.locator(".kbd-hints").innerText();
    expect(await hints()).toContain("Search");
    await menu.selectOption("de");
    await expect.poll(hints).toContain("Suchen");
    expect(await v.page.evaluate(() => localStorage.getItem("quex-lang"))).toBe("de");
    expect(v.errors).toEqual([]);
    await v.close();
  });
});

describe("right-to-left text in a document", () => {
  it("sets each block in the direction of its own text, and the interface stays left to right", async () => {
    const text = [
      "# عنوان المستند",
      "",
      "هذه فقرة باللغة العربية، مع علامات ترقيم في نهايتها.",
      "",
      "An English paragraph.",
      "",
      "- פריט ראשון",
      "- Second item",
      "",
      "> اقتباس قصير.",
      "",
      "| نام | مقدار |",
      "|---|---|",
      "| سیب | ۳ |",
      "",
    ].join("\n");
    const v = await openDocument(browser, inject("baseUrl"), text);
    const directions = await v.page.evaluate(() => {
      const pick = (selector: string) => document.querySelector(`.qx-content ${selector}`) as HTMLElement;
      const dir = (el: Element) => getComputedStyle(el).direction;
      const arabic = pick("p");
      const article = document.querySelector(".qx-content") as HTMLElement;
      // Right-aligned: the Arabic line ends at the article's right edge, not its left.
      const range = document.createRange();
      range.selectNodeContents(arabic);
      const line = range.getBoundingClientRect();
      const box = arabic.getBoundingClientRect();
      return {
        heading: dir(pick("h1")),
        arabic: dir(arabic),
        english: dir(pick("p:nth-of-type(2)")),
        items: Array.from(document.querySelectorAll(".qx-content li"), dir),
        list: dir(pick("ul")),
        table: dir(pick("table")),
        quoteBorder: getComputedStyle(pick("blockquote")).borderRightWidth,
        quote: dir(pick("blockquote")),
        cells: Array.from(document.querySelectorAll(".qx-content table")[0]?.querySelectorAll("th") ?? [], dir),
        toolbar: dir(document.querySelector(".topbar") as Element),
        page: dir(document.documentElement),
        alignedRight: Math.abs(line.right - box.right) < 2 && line.left - box.left > 20,
        articleWide: box.width > article.clientWidth / 2,
      };
    });
    expect(directions).toEqual({
      heading: "rtl",
      arabic: "rtl",
      english: "ltr",
      // An English item of a right-to-left list keeps its bullet on the list's side.
      items: ["rtl", "rtl"],
      list: "rtl",
      table: "rtl",
      quoteBorder: "4px",
      quote: "rtl",
      cells: ["rtl", "rtl"],
      toolbar: "ltr",
      page: "ltr",
      alignedRight: true,
      articleWide: true,
    });
    await v.close();
  });
});
