// Opening files in the fake shell: dialog, failures, the recent list, pending opens, drops and paste.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { callsOf, emitEvent, openViewer, statusShown, statusText, type ViewerPage } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

const doc = (title: string) => ({ content: `# ${title}\n\nSome text about ${title}.\n` });

async function openViaDialog(v: ViewerPage): Promise<void> {
  await v.page.getByRole("button", { name: "Open", exact: true }).click();
}

describe("start and the open dialog", () => {
  it("starts on the home screen with the title QUEX and asks for pending paths once", async () => {
    const v = await openViewer(browser, inject("baseUrl"), { bridge: {} });
    expect(await v.page.title()).toBe("QUEX");
    expect(await v.page.locator(".home .home-card h1").innerText()).toBe("QUEX");
    expect(await v.page.locator(".recent").count()).toBe(0);
    await expect.poll(() => callsOf(v.page, "take_pending_open").then((c) => c.length)).toBe(1);
    expect((await callsOf(v.page, "set_title")).map((c) => c.args)).toEqual([{ title: "QUEX" }]);
    expect(v.errors).toEqual([]);
    await v.close();
  });

  it("opens the chosen file into the document view with its title and the opened status", async () => {
    const v = await openViewer(browser, inject("baseUrl"), {
      bridge: { files: { "/docs/guide.md": doc("Guide") }, dialog: ["/docs/guide.md"] },
    });
    await openViaDialog(v);
    await v.page.locator(".qx-content h1").waitFor();
    expect(await v.page.locator(".qx-content h1").innerText()).toBe("Guide");
    await expect.poll(() => v.page.title()).toBe("guide.md — QUEX");
    await expect.poll(() => statusShown(v.page, /^已打开 guide\.md（UTF-8，0\.0 KB）$/)).toBe(true);
    await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成 \d+ms · \d+ 字$/);
    const dialogCalls = await callsOf(v.page, "dialog_open");
    expect(dialogCalls.map((c) => c.args)).toEqual([
      {
        filters: [{ name: "Markdown", extensions: ["md", "markdown", "mdown", "mkd", "txt"] }],
        title: "打开 Markdown 文件",
      },
    ]);
    expect((await callsOf(v.page, "watch_file")).map((c) => c.args)).toEqual([{ path: "/docs/guide.md" }]);
    expect((await callsOf(v.page, "set_title")).map((c) => c.args)).toContainEqual({ title: "guide.md — QUEX" });
    expect(v.console).toContain("[QUEX] File opened: guide.md");
    expect(v.errors).toEqual([]);
    await v.close();
  });

  it("does nothing when the dialog is cancelled", async () => {
    const v = await openViewer(browser, inject("baseUrl"), { bridge: { dialog: [null] } });
    await openViaDialog(v);
    await expect.poll(() => callsOf(v.page, "dialog_open").then((c) => c.length)).toBe(1);
    expect(await callsOf(v.page, "read_markdown")).toEqual([]);
    expect(await v.page.locator(".home").count()).toBe(1);
    await v.close();
  });

  it("keeps everything and shows the error when an open fails", async () => {
    const v = await openViewer(browser, inject("baseUrl"), {
      bridge: { files: { "/a.md": doc("Alpha") }, dialog: ["/a.md", "/missing.md"] },
    });
    await openViaDialog(v);
    await v.page.locator(".qx-content h1").waitFor();
    await expect.poll(() => statusShown(v.page, /^已打开/)).toBe(true);
    await emitEvent(v.page, "drag-drop", { type: "drop", paths: ["/missing.md"] });
    await expect.poll(() => statusText(v.page)).toBe("打开失败：无法读取文件: No such file or directory (os error 2)");
    expect(await v.page.locator(".qx-content h1").innerText()).toBe("Alpha");
    expect(await v.page.title()).toBe("a.md — QUEX");
    expect(await v.page.evaluate(() => localStorage.getItem("qx-recent"))).toBe('["/a.md"]');
    await v.close();
  });

  it("drops the oldest of eleven opened files from the recent list", async () => {
    const paths = Array.from({ length: 11 }, (_, i) => `/notes/n${i + 1}.md`);
    const files = Object.fromEntries(paths.map((p, i) => [p, doc(`Note ${i + 1}`)]));
    const v = await openViewer(browser, inject("baseUrl"), { bridge: { files, dialog: [...paths, paths[4]] } });
    for (let i = 0; i < paths.length; i++) {
      await openViaDialog(v);
      await v.page.locator(".qx-content h1", { hasText: `Note ${i + 1}` }).waitFor();
      await v.page.locator("button.ghost", { hasText: "关闭" }).click();
    }
    const listed = await v.page.locator(".recent-item .path").allInnerTexts();
    expect(listed).toEqual([...paths].reverse().slice(0, 10));
    expect(await v.page.locator(".recent h3").innerText()).toBe("最近文件");
    expect(await v.page.locator(".recent-item .link").first().innerText()).toBe("n11.md");
    // Opening a listed file again moves it to the front without a duplicate.
    await openViaDialog(v);
    await v.page.locator(".qx-content h1", { hasText: "Note 5" }).waitFor();
    const stored: unknown = JSON.parse((await v.page.evaluate(() => localStorage.getItem("qx-recent"))) ?? "null");
    expect(stored).toEqual([
      "/notes/n5.md",
      ...[...paths]
        .reverse()
        .slice(0, 10)
        .filter((p) => p !== "/notes/n5.md"),
    ]);
    await v.close();
  });

  it("opens and removes recent entries from the home screen", async () => {
    const v = await openViewer(browser, inject("baseUrl"), {
      bridge: { files: { "/r/one.md": doc("One") } },
      storage: { "qx-recent": JSON.stringify(["/r/one.md", "C:\\docs\\two.md", "/gone.md"]) },
    });
    expect(await v.page.locator(".recent-item .link").allInnerTexts()).toEqual(["one.md", "two.md", "gone.md"]);
    await v.page.locator(".recent-item", { hasText: "/gone.md" }).getByRole("button", { name: "移除" }).click();
    expect(await v.page.locator(".recent-item .path").allInnerTexts()).toEqual(["/r/one.md", "C:\\docs\\two.md"]);
    expect(await v.page.evaluate(() => localStorage.getItem("qx-recent"))).toBe('["/r/one.md","C:\\\\docs\\\\two.md"]');
    await v.page.locator(".recent-item .link", { hasText: "one.md" }).click();
    await v.page.locator(".qx-content h1", { hasText: "One" }).waitFor();
    await v.close();
  });
});

describe("pending opens and drops", () => {
  it("opens the first pending path once the fourth call answers, and calls no more", async () => {
    const v = await openViewer(browser, inject("baseUrl"), {
      bridge: {
        files: { "/cli/a.md": doc("From the command line"), "/cli/b.md": doc("B") },
        pending: { failFirst: 3, paths: ["/cli/a.md", "/cli/b.md"] },
      },
    });
    await v.page.locator(".qx-content h1", { hasText: "From the command line" }).waitFor();
    await v.page.waitForTimeout(700);
    const calls = await callsOf(v.page, "take_pending_open");
    expect(calls).toHaveLength(4);
    const gaps = calls.slice(1).map((c, i) => c.at - calls[i].at);
    // Each retry waits its 300 ms (a timer never fires early).
    for (const gap of gaps) expect(gap).toBeGreaterThanOrEqual(295);
    console.log(`pending open: retries after ${gaps.map((g) => Math.round(g)).join(", ")} ms`);
    expect((await callsOf(v.page, "read_markdown")).map((c) => c.args)).toEqual([{ path: "/cli/a.md" }]);
    expect(v.console.some((line) => /^\[QUEX\] pending_open: .*\/cli\/a\.md.*\/cli\/b\.md/.test(line))).toBe(true);
    await v.close();
  });

  it("opens the first of three dropped files, also over the paste screen", async () => {
    const files = { "/d/1.md": doc("First"), "/d/2.md": doc("Second"), "/d/3.md": doc("Third") };
    const v = await openViewer(browser, inject("baseUrl"), { bridge: { files } });
    await v.page.getByRole("button", { name: "Paste Markdown" }).click();
    await v.page.locator(".paste-area").waitFor();
    await emitEvent(v.page, "drag-drop", { type: "enter", paths: ["/d/2.md"] });
    await emitEvent(v.page, "drag-drop", { type: "over", paths: ["/d/2.md"] });
    await emitEvent(v.page, "drag-drop", { type: "drop", paths: ["/d/1.md", "/d/2.md", "/d/3.md"] });
    await v.page.locator(".qx-content h1", { hasText: "First" }).waitFor();
    expect((await callsOf(v.page, "read_markdown")).map((c) => c.args)).toEqual([{ path: "/d/1.md" }]);
    await v.close();
  });
});

describe("paste", () => {
  it("goes from the paste screen to the preview and back home", async () => {
    const v = await openViewer(browser, inject("baseUrl"), { bridge: {} });
    await v.page.getByRole("button", { name: "Paste Markdown" }).click();
    const area = v.page.locator("textarea.paste-area");
    expect(await area.getAttribute("placeholder")).toBe("把 Markdown 粘贴到这里…");
    expect(await area.getAttribute("rows")).toBe("14");
    // An empty preview keeps the paste screen.
    await v.page.getByRole("button", { name: "Preview" }).click();
    await v.page.waitForTimeout(100);
    expect(await area.count()).toBe(1);
    await area.fill("# Pasted title\n\nHello 世界");
    await v.page.getByRole("button", { name: "Preview" }).click();
    await v.page.locator(".qx-content h1", { hasText: "Pasted title" }).waitFor();
    expect(await v.page.locator(".topbar .title strong").innerText()).toBe("粘贴的 Markdown（未保存）");
    expect(await v.page.locator(".topbar .title .badge").count()).toBe(1);
    expect(await v.page.title()).toBe("QUEX");
    await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成 \d+ms · 5 字$/);
    await v.page.locator("button.ghost", { hasText: "关闭" }).click();
    await v.page.locator(".home .dropzone").waitFor();
    await v.page.getByRole("button", { name: "Paste Markdown" }).click();
    await v.page.getByRole("button", { name: "Cancel" }).click();
    await v.page.locator(".home .dropzone").waitFor();
    expect(v.errors).toEqual([]);
    await v.close();
  });
});
