// Link clicks in a real page: the confirmation, the host's open_external, in-page scrolling and the refusal notice.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { openDocument, recordDialogs } from "./support/documents";
import { callsOf, statusText } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

const filler = Array.from({ length: 60 }, (_, i) => `Filler paragraph ${i + 1}.`).join("\n\n");

const DOC = [
  "[web](https://example.com/path/page?q=1) [upper](HTTPS://EXAMPLE.com/x) [mail](mailto:someone@example.com)",
  "",
  "[to intro](#intro) [中文](#概述) [other](other.md) see[^1]",
  "",
  "Plain text here.",
  "",
  filler,
  "",
  "# Intro",
  "",
  "# 概述",
  "",
  filler,
  "",
  "[^1]: The note.",
].join("\n");

function link(page: Page, text: string) {
  return page.locator(".qx-content a", { hasText: text }).first();
}

// The top of an element relative to the reading pane's visible area.
function topInPane(page: Page, selector: string): Promise<number> {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel);
    const pane = document.querySelector(".content");
    if (!el || !pane) return Number.NaN;
    return el.getBoundingClientRect().top - pane.getBoundingClientRect().top;
  }, selector);
}

function paneOffset(page: Page): Promise<number> {
  return page.evaluate(() => document.querySelector(".content")?.scrollTop ?? Number.NaN);
}

describe("external links", () => {
  const cases: [string, string, string][] = [
    ["web", "example.com", "https://example.com/path/page?q=1"],
    // The address is parsed: the host named is the one that opens, and the system gets it re-serialised.
    ["upper", "example.com", "https://example.com/x"],
    ["mail", "mailto:someone@example.com", "mailto:someone@example.com"],
  ];

  it.each(cases)("%s asks for the domain %s and opens the address once confirmed", async (text, domain, url) => {
    const v = await openDocument(browser, inject("baseUrl"), DOC);
    const dialogs = recordDialogs(v.page, () => true);
    await link(v.page, text).click();
    await expect.poll(async () => (await callsOf(v.page, "open_external")).map((c) => c.args)).toEqual([{ url }]);
    expect(dialogs).toEqual([{ type: "confirm", message: `打开外部链接？\n目标域名：${domain}\n${url}` }]);
    expect(v.page.url()).toBe(inject("baseUrl"));
    await v.close();
  });

  it("does nothing when the confirmation is declined", async () => {
    const v = await openDocument(browser, inject("baseUrl"), DOC);
    const dialogs = recordDialogs(v.page, () => false);
    await link(v.page, "web").click();
    await expect.poll(() => dialogs.length).toBe(1);
    expect(await callsOf(v.page, "open_external")).toEqual([]);
    expect(v.page.url()).toBe(inject("baseUrl"));
    await v.close();
  });

  it("shows the host's failure in an alert", async () => {
    const v = await openDocument(browser, inject("baseUrl"), DOC, { openExternalFail: "打开链接失败: 拒绝的协议" });
    const dialogs = recordDialogs(v.page, () => true);
    await link(v.page, "web").click();
    await expect.poll(() => dialogs.map((d) => d.type)).toEqual(["confirm", "alert"]);
    expect(dialogs[1]?.message).toBe("打开链接失败: 拒绝的协议");
    await v.close();
  });
});

describe("in-page and other links", () => {
  it("scrolls to the heading of a # link", async () => {
    const v = await openDocument(browser, inject("baseUrl"), DOC);
    expect(await topInPane(v.page, "#intro")).toBeGreaterThan(1000);
    await link(v.page, "to intro").click();
    await expect.poll(() => topInPane(v.page, "#intro"), { timeout: 5000 }).toBeLessThan(100);
    expect(v.page.url()).toBe(inject("baseUrl"));
    await v.close();
  });

  it("does not scroll for a percent-encoded non-ASCII fragment, but does for a footnote", async () => {
    const v = await openDocument(browser, inject("baseUrl"), DOC);
    const dialogs = recordDialogs(v.page);
    expect(await link(v.page, "中文").getAttribute("href")).toBe("#%E6%A6%82%E8%BF%B0");
    await link(v.page, "中文").click();
    // Give a smooth scroll time to start; nothing may move.
    await v.page.waitForTimeout(600);
    expect(await paneOffset(v.page)).toBe(0);
    expect(dialogs).toEqual([]);
    await v.page.locator(".qx-content sup a[data-footnote-ref]").click();
    await expect.poll(() => paneOffset(v.page), { timeout: 5000 }).toBeGreaterThan(1000);
    await v.close();
  });

  it("asks the host about a relative link and names a missing target, and ignores a click on plain text", async () => {
    const v = await openDocument(browser, inject("baseUrl"), DOC);
    const dialogs = recordDialogs(v.page);
    await v.page.locator(".qx-content p", { hasText: "Plain text here." }).click();
    await link(v.page, "other").click();
    await expect.poll(() => statusText(v.page)).toBe("找不到文件：/home/u/docs/other.md");
    expect((await callsOf(v.page, "resolve_link")).map((c) => c.args)).toEqual([
      { mdPath: "/home/u/docs/doc.md", href: "other.md" },
    ]);
    expect(dialogs).toEqual([]);
    expect(v.page.url()).toBe(inject("baseUrl"));
    await v.close();
  });
});
