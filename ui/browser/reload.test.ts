// Changes on disk: the open file is read again and the reader keeps their place; other paths are ignored.
import { afterAll, beforeAll, expect, inject, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import {
  callsOf,
  emitEvent,
  openViewer,
  setFakeFile,
  statusShown,
  statusText,
  type ViewerPage,
} from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

const PATH = "/r/long.md";

function longDoc(intro: string): string {
  const sections = Array.from({ length: 30 }, (_, i) => {
    const para = (nth: string) => `${nth} paragraph of section ${i + 1}. `.repeat(12);
    return `## Section ${i + 1}\n\n${para("First")}\n\n${para("Second")}\n`;
  });
  return `# Long document\n\n${intro}\n\n${sections.join("\n")}`;
}

async function openLong(): Promise<ViewerPage> {
  const v = await openViewer(browser, inject("baseUrl"), {
    bridge: { files: { [PATH]: { content: longDoc("First version.") } }, dialog: [PATH] },
  });
  await v.page.getByRole("button", { name: "Open", exact: true }).click();
  await v.page.locator("#section-30").waitFor();
  await expect.poll(() => statusShown(v.page, /^已打开/)).toBe(true);
  await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成/);
  return v;
}

// Puts the paragraph starting with `label` `offset` px below the pane's top (negative: above it).
async function placeParagraph(page: Page, label: string, offset: number): Promise<void> {
  await page.evaluate(
    ([text, off]) => {
      const pane = document.querySelector(".content");
      const p = [...document.querySelectorAll(".qx-content p")].find((e) => e.textContent?.startsWith(text));
      if (pane && p) pane.scrollTop += p.getBoundingClientRect().top - pane.getBoundingClientRect().top - off;
    },
    [label, offset] as const,
  );
}

// The first paragraph or heading of the article visible below the pane's top, and its top there.
function firstVisible(page: Page): Promise<{ text: string; top: number } | null> {
  return page.evaluate(() => {
    const paneTop = document.querySelector(".content")?.getBoundingClientRect().top ?? 0;
    for (const el of document.querySelectorAll(".qx-content > *")) {
      const r = el.getBoundingClientRect();
      if (r.bottom > paneTop + 1) return { text: (el.textContent ?? "").slice(0, 40), top: r.top - paneTop };
    }
    return null;
  });
}

it("re-renders the open file and keeps the first visible paragraph at the same height", async () => {
  const v = await openLong();
  // The middle of the second paragraph of section 12 is at the top of the pane.
  await placeParagraph(v.page, "Second paragraph of section 12.", -30);
  await expect.poll(() => v.page.locator(".outline a.active").innerText()).toBe("Section 12");
  const before = await firstVisible(v.page);
  expect(before?.text).toMatch(/^Second paragraph of section 12\./);
  expect(Math.abs((before?.top ?? 0) + 30)).toBeLessThanOrEqual(1);
  const recentBefore = await v.page.evaluate(() => localStorage.getItem("qx-recent"));
  // The new version adds text above, so the same scroll offset would show another place.
  await setFakeFile(v.page, PATH, { content: longDoc("Second version.\n\n" + "More text above. ".repeat(200)) });
  await emitEvent(v.page, "file-changed", PATH);
  await v.page.locator(".qx-content p", { hasText: "Second version." }).waitFor();
  // The change notice stays in front of the render's figures.
  await expect.poll(() => statusText(v.page)).toMatch(/^文件已在外部修改，自动刷新 ✓ · 渲染完成 \d+ms · \d+ 字$/);
  await expect
    .poll(async () => {
      const now = await firstVisible(v.page);
      return now?.text === before?.text && Math.abs((now?.top ?? NaN) - (before?.top ?? NaN)) <= 1;
    })
    .toBe(true);
  expect((await callsOf(v.page, "read_markdown")).map((c) => c.args)).toEqual([{ path: PATH }, { path: PATH }]);
  expect(await callsOf(v.page, "watch_file")).toHaveLength(1);
  expect(await v.page.evaluate(() => localStorage.getItem("qx-recent"))).toBe(recentBefore);
  expect(v.errors).toEqual([]);
  await v.close();
});

it("stays at the same offset near the top when the first paragraph changes", async () => {
  const v = await openLong();
  // Near the start the title is the first block visible; the paragraph under it changes.
  await v.page.locator(".content").evaluate((el) => el.scrollTo(0, 10));
  await setFakeFile(v.page, PATH, { content: longDoc("Changed intro.") });
  await emitEvent(v.page, "file-changed", PATH);
  await v.page.locator(".qx-content p", { hasText: "Changed intro." }).waitFor();
  await expect.poll(() => v.page.locator(".content").evaluate((el) => el.scrollTop)).toBe(10);
  await v.close();
});

it("ignores a change of another path", async () => {
  const v = await openLong();
  const status = await statusText(v.page);
  await emitEvent(v.page, "file-changed", "/r/other.md");
  await emitEvent(v.page, "file-changed", "/r/long.md ");
  await v.page.waitForTimeout(300);
  expect(await callsOf(v.page, "read_markdown")).toHaveLength(1);
  expect(await statusText(v.page)).toBe(status);
  await v.close();
});

it("keeps the text and says why when the re-read fails", async () => {
  const v = await openLong();
  await setFakeFile(v.page, PATH, { content: "unused", fail: "读取文件失败: 权限不够 (os error 13)" });
  const insertions = await v.page.locator("#qx-content").getAttribute("data-insertion");
  await emitEvent(v.page, "file-changed", PATH);
  await expect.poll(() => statusText(v.page)).toBe("打开失败：读取文件失败: 权限不够 (os error 13)");
  await v.page.waitForTimeout(300);
  expect(await statusText(v.page)).toBe("打开失败：读取文件失败: 权限不够 (os error 13)");
  expect(await v.page.locator(".qx-content p", { hasText: "First version." }).count()).toBe(1);
  expect(await v.page.locator("#qx-content").getAttribute("data-insertion")).toBe(insertions);
  await v.close();
});

it("ignores a change of the previous file after switching", async () => {
  const v = await openViewer(browser, inject("baseUrl"), {
    bridge: {
      files: { "/a.md": { content: "# A" }, "/b.md": { content: "# B" } },
      dialog: ["/a.md", "/b.md"],
    },
  });
  const open = v.page.getByRole("button", { name: "Open", exact: true });
  await open.click();
  await v.page.locator(".qx-content h1", { hasText: "A" }).waitFor();
  await v.page.locator("button.ghost", { hasText: "关闭" }).click();
  await open.click();
  await v.page.locator(".qx-content h1", { hasText: "B" }).waitFor();
  await emitEvent(v.page, "file-changed", "/a.md");
  await v.page.waitForTimeout(300);
  expect((await callsOf(v.page, "read_markdown")).map((c) => c.args)).toEqual([{ path: "/a.md" }, { path: "/b.md" }]);
  await v.close();
});
