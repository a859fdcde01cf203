// The page in a plain browser: no bridge, the Open button alerts, pasted text renders.
import { afterAll, beforeAll, expect, inject, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { openViewer, statusText } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

it("answers the Open button with the web-preview alert", async () => {
  const v = await openViewer(browser, inject("baseUrl"));
  const dialogs: string[] = [];
  v.page.on("dialog", (d) => {
    dialogs.push(`${d.type()}:${d.message()}`);
    void d.dismiss();
  });
  await v.page.getByRole("button", { name: "Open", exact: true }).click();
  await expect.poll(() => dialogs).toEqual(["alert:网页预览模式请使用「Paste Markdown」；桌面版支持Open。"]);
  expect(await v.page.locator(".home").count()).toBe(1);
  expect(await v.page.evaluate(() => typeof Reflect.get(window, "quex"))).toBe("undefined");
  await v.close();
});

it("renders pasted text; a recent entry cannot open a file", async () => {
  const v = await openViewer(browser, inject("baseUrl"), { storage: { "qx-recent": '["/old.md"]' } });
  await v.page.locator(".recent-item .link").click();
  await v.page.waitForTimeout(100);
  expect(await v.page.locator(".home").count()).toBe(1);
  await v.page.getByRole("button", { name: "Paste Markdown" }).click();
  await v.page.locator(".paste-area").fill("# 标题\n\n- one\n- two\n\n```js\nlet x = 1;\n```\n");
  await v.page.getByRole("button", { name: "Preview" }).click();
  await v.page.locator(".qx-content h1").waitFor();
  expect(await v.page.locator(".qx-content h1").innerText()).toBe("标题");
  expect(await v.page.locator(".qx-content li").allInnerTexts()).toEqual(["one", "two"]);
  expect(await v.page.locator(".qx-content .code-block").count()).toBe(1);
  await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成 \d+ms · \d+ 字$/);
  expect(v.errors).toEqual([]);
  await v.close();
});
