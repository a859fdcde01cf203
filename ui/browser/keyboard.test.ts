// The shortcut table in a real page: focus rule, Ctrl+F, font keys, theme, view and close.
import { afterAll, beforeAll, expect, inject, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { openViewer, type ViewerPage } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

async function pastedDocument(): Promise<ViewerPage> {
  const v = await openViewer(browser, inject("baseUrl"), { bridge: {} });
  await v.page.evaluate(() => window.__quexTestImport?.("# Keys\n\nSome text."));
  await v.page.locator(".qx-content h1").waitFor();
  return v;
}

function facts(page: Page) {
  return page.evaluate(() => ({
    theme: document.documentElement.getAttribute("data-theme"),
    mode: document.querySelector(".body")?.className ?? null,
    font: document.querySelector<HTMLElement>(".qx-content")?.style.fontSize ?? null,
    storedFont: localStorage.getItem("qx-font-scale"),
    home: document.querySelector(".home") !== null,
  }));
}

it("acts on single keys with the focus outside text fields", async () => {
  const v = await pastedDocument();
  const { page } = v;
  // After a toolbar button was clicked the focus sits on it; the keys still work.
  await page.getByRole("button", { name: "放大字号" }).click();
  expect(await facts(page)).toMatchObject({ font: "110%", storedFont: "1.1" });
  const steps: [string, Record<string, unknown>][] = [
    ["+", { font: "120%" }],
    ["=", { font: "130%" }],
    ["-", { font: "120%" }],
    ["0", { font: "100%", storedFont: "1" }],
    ["t", { theme: "dark" }],
    ["T", { theme: "light" }],
    ["s", { mode: "body mode-source", font: null }],
    ["s", { mode: "body mode-split", font: "100%" }],
    ["S", { mode: "body mode-rendered" }],
  ];
  for (const [key, expected] of steps) {
    await page.keyboard.type(key);
    expect(await facts(page), `after ${key}`).toMatchObject(expected);
  }
  for (let i = 0; i < 8; i++) await page.keyboard.type("+");
  expect((await facts(page)).font).toBe("160%");
  for (let i = 0; i < 10; i++) await page.keyboard.type("-");
  expect((await facts(page)).font).toBe("80%");
  await page.keyboard.type("w");
  expect((await facts(page)).home).toBe(true);
  expect(v.errors).toEqual([]);
  await v.close();
});

it("types into the search box without triggering shortcuts, and Ctrl+F selects its text", async () => {
  const v = await pastedDocument();
  const { page } = v;
  const before = await facts(page);
  const box = page.locator("input.search");
  await box.click();
  await page.keyboard.type("stw+0-=T");
  expect(await box.inputValue()).toBe("stw+0-=T");
  expect(await facts(page)).toEqual(before);
  // From anywhere, Ctrl+F focuses the box and selects its whole content.
  await page.locator(".qx-content h1").click();
  await page.keyboard.press("Control+f");
  const selection = await page.evaluate(() => {
    const el = document.activeElement;
    return el instanceof HTMLInputElement ? [el.className, el.selectionStart, el.selectionEnd] : null;
  });
  expect(selection).toEqual(["search", 0, 8]);
  // Ctrl+T acts as T.
  await page.locator(".qx-content").click();
  await page.keyboard.press("Control+t");
  expect((await facts(page)).theme).toBe("dark");
  await v.close();
});

it("works on the home and paste screens", async () => {
  const v = await openViewer(browser, inject("baseUrl"), { bridge: {}, storage: { "qx-theme": "light" } });
  const { page } = v;
  await page.keyboard.type("t");
  expect((await facts(page)).theme).toBe("dark");
  await page.keyboard.type("+");
  expect((await facts(page)).storedFont).toBe("1.1");
  await page.keyboard.type("s");
  await page.keyboard.type("w");
  expect((await facts(page)).home).toBe(true);
  await page.keyboard.press("Control+f");
  await page.getByRole("button", { name: "Paste Markdown" }).click();
  await page.locator(".paste-area").click();
  await page.keyboard.type("w");
  expect(await page.locator(".paste-area").inputValue()).toBe("w");
  await page.locator(".home-card h1").click();
  await page.keyboard.type("w");
  await page.locator(".dropzone").waitFor();
  // The view mode chosen on the home screen is the one the document shows.
  await page.evaluate(() => window.__quexTestImport?.("# Later"));
  await page.locator(".body.mode-source").waitFor();
  expect(v.errors).toEqual([]);
  await v.close();
});

it("scrolls the reading pane with the reading keys from the open on, and reaches it with Tab", async () => {
  const v = await openViewer(browser, inject("baseUrl"), { bridge: {} });
  const { page } = v;
  const long = ["# Long", "", ...Array.from({ length: 120 }, (_, i) => `Paragraph ${i + 1} of a long text.\n`)].join(
    "\n",
  );
  await page.evaluate((t) => window.__quexTestImport?.(t), long);
  await page.locator(".qx-content h1").waitFor();
  const top = () => page.locator("main.content").evaluate((el) => el.scrollTop);
  const most = await page.locator("main.content").evaluate((el) => el.scrollHeight - el.clientHeight);
  expect(most).toBeGreaterThan(1000);
  // No click: the keys reach the page itself and go to the pane.
  expect(await page.evaluate(() => document.activeElement === document.body)).toBe(true);
  await page.keyboard.press("PageDown");
  const page1 = await top();
  expect(page1).toBeGreaterThan(200);
  await page.keyboard.press(" ");
  expect(await top()).toBeGreaterThan(page1 + 200);
  await page.keyboard.press("Shift+ ");
  expect(await top()).toBe(page1);
  await page.keyboard.press("End");
  expect(await top()).toBe(most);
  await page.keyboard.press("Home");
  expect(await top()).toBe(0);
  await page.keyboard.press("ArrowDown");
  expect(await top()).toBe(40);
  await page.keyboard.press("PageUp");
  expect(await top()).toBe(0);
  // One Tab from the last toolbar control; the focused pane shows a ring and takes the keys too.
  await page.locator(".topbar button.ghost").focus();
  await page.keyboard.press("Tab");
  const focused = await page.evaluate(() => {
    const el = document.activeElement as HTMLElement;
    return {
      pane: el.matches("main.content"),
      ring: getComputedStyle(el).outlineStyle,
      visible: el.matches(":focus-visible"),
    };
  });
  expect(focused).toEqual({ pane: true, ring: "solid", visible: true });
  await page.keyboard.press("End");
  expect(await top()).toBe(most);
  expect(v.errors).toEqual([]);
  await v.close();
});

it("acts on single letters again after a choice in a menu or the check box, and after Escape on one", async () => {
  const v = await pastedDocument();
  const { page } = v;
  await page.locator(".actions select.view").selectOption("split");
  expect(await page.evaluate(() => document.activeElement?.matches("main.content"))).toBe(true);
  await page.keyboard.type("t");
  expect((await facts(page)).theme).toBe("dark");
  await page.locator("select.lang").selectOption("en");
  await page.keyboard.type("t");
  expect((await facts(page)).theme).toBe("light");
  await page.locator("label.chk input").check();
  await page.keyboard.type("+");
  expect((await facts(page)).font).toBe("110%");
  await page.locator("select.lang").focus();
  await page.keyboard.press("Escape");
  expect(await page.evaluate(() => document.activeElement?.matches("main.content"))).toBe(true);
  await page.keyboard.type("s");
  expect((await facts(page)).mode).toBe("body mode-rendered");
  expect(v.errors).toEqual([]);
  await v.close();
});
