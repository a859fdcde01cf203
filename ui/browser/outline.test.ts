// The outline in a real page: the active entry follows the reading keys to the last section and
// stays in the side bar's view, h4 sections are followed, entries show the rendered heading text
// and right-to-left headings read from the right.
import { afterAll, beforeAll, expect, inject, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { openViewer } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

// Far more sections than the side bar shows at once; section 3 has h4 parts, the last two are
// short, so that their headings cannot reach the pane's top.
const SECTIONS = 150;
const documentText = [
  "# Guide",
  "",
  "[To section 120](#section-120)",
  "",
  ...Array.from({ length: SECTIONS }, (_, i) => {
    const n = i + 1;
    const body = n >= SECTIONS - 1 ? "Short." : "Text of the section. ".repeat(60);
    const parts = n === 3 ? ["#### Part A", "", body, "", "#### Part B", "", body, ""] : [];
    return [`## Section ${n}`, "", body, "", ...parts].join("\n");
  }),
  "## The `main` loop of **all**",
  "",
  "Short.",
  "",
  "## مقدمة طويلة جدا عن الموضوع الذي نكتب عنه في هذا القسم من الوثيقة",
  "",
  "Short.",
].join("\n");

// The active entry's text and whether it lies wholly within the side bar's visible box.
function activeEntry(page: Page) {
  return page.evaluate(() => {
    const entry = document.querySelector(".outline a.active");
    const bar = document.querySelector(".sidebar");
    if (!entry || !bar) return null;
    const a = entry.getBoundingClientRect();
    const b = bar.getBoundingClientRect();
    return { text: entry.textContent, visible: a.top >= b.top && a.bottom <= b.bottom };
  });
}

async function settledActive(page: Page, text: string) {
  await page.waitForFunction((t) => document.querySelector(".outline a.active")?.textContent === t, text, {
    timeout: 5000,
  });
  // The side bar is scrolled in the same frame the entry becomes active.
  return activeEntry(page);
}

it("keeps the active entry in the side bar's view, from the first to the last section and back", async () => {
  const v = await openViewer(browser, inject("baseUrl"), { bridge: {} });
  const { page } = v;
  await page.evaluate((text) => window.__quexTestImport?.(text), documentText);
  await page.locator(".outline a").last().waitFor();
  const last = "مقدمة طويلة جدا عن الموضوع الذي نكتب عنه في هذا القسم من الوثيقة";

  await page
    .locator(".qx-content p")
    .first()
    .click({ position: { x: 400, y: 5 } });
  await page.keyboard.press("End");
  expect(await settledActive(page, last)).toEqual({ text: last, visible: true });

  await page.keyboard.press("Home");
  expect(await settledActive(page, "Guide")).toEqual({ text: "Guide", visible: true });

  // A link far down the document.
  await page.locator('.qx-content a[href="#section-120"]').click();
  expect(await settledActive(page, "Section 120")).toEqual({ text: "Section 120", visible: true });

  // An h4 at the top names its own entry.
  await page.evaluate(() => {
    const pane = document.querySelector("main.content")!;
    const h = [...document.querySelectorAll(".qx-content h4")].find((e) => e.textContent === "Part B")!;
    pane.scrollTop += h.getBoundingClientRect().top - pane.getBoundingClientRect().top;
  });
  expect(await settledActive(page, "Part B")).toEqual({ text: "Part B", visible: true });
  expect(v.errors).toEqual([]);
  await v.close();
});

it("shows the rendered heading text, and right-to-left headings start at the right and are cut at their left end", async () => {
  const v = await openViewer(browser, inject("baseUrl"), { bridge: {} });
  const { page } = v;
  await page.evaluate((text) => window.__quexTestImport?.(text), documentText);
  await page.locator(".outline a").last().waitFor();
  const entries = await page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>(".outline a")].slice(-2).map((a) => {
      const style = getComputedStyle(a);
      // The first character's box, against the right edge of the entry's text box.
      const range = document.createRange();
      range.setStart(a.firstChild!, 0);
      range.setEnd(a.firstChild!, 1);
      const textRight =
        a.getBoundingClientRect().right - parseFloat(style.paddingRight) - parseFloat(style.borderRightWidth);
      return {
        text: a.textContent,
        direction: style.direction,
        cut: style.textOverflow === "ellipsis" && a.scrollWidth > a.clientWidth,
        startsRight: textRight - range.getBoundingClientRect().right < 2,
      };
    }),
  );
  expect(entries[0]).toMatchObject({ text: "The main loop of all", direction: "ltr", startsRight: false });
  expect(entries[1]).toMatchObject({ direction: "rtl", cut: true, startsRight: true });
  expect(v.errors).toEqual([]);
  await v.close();
});
