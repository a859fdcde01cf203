// Every text the viewer shows or speaks, gathered on a walk through its screens in each of the
// eight languages: none may fall back to Chinese, and Chinese reads as it always has.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { DOC_PATH, PNG_PIXEL, endTable, untilEnhanced } from "./support/documents";
import { launchChromium } from "./support/harness.mjs";
import { openViewer, statusLog, type ViewerPage } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

const CJK = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}]/u;

// Plain ASCII, so any other script on screen comes from the viewer itself. It brings the three
// diagnostics, a diagram that fails, code, an image, both kinds of link and enough length to
// offer the back-to-top button.
const DOCUMENT = [
  "---",
  "title: Walk",
  "---",
  "# Walk",
  "",
  "[external](https://example.com/x), [relative](other.md) and [phone](tel:1).",
  "",
  "![pixel](pics/a.png)",
  "",
  "```js",
  "const line = 1;",
  "```",
  "",
  "```mermaid",
  "graph TD; A-->",
  "```",
  "",
  ...Array.from({ length: 80 }, (_, i) => `Filler line ${i + 1} of the walk.\n`),
  endTable("opened").trim(),
  "",
  "```",
  "left open",
].join("\n");

/** Visible texts and the names, titles and placeholders of every element but the language names. */
function shownTexts(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const out: string[] = [];
    const inMenu = (el: Element) => el.closest("select.lang") !== null && el.tagName === "OPTION";
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const parent = node.parentElement;
      const text = node.textContent?.trim() ?? "";
      if (!parent || text === "" || inMenu(parent) || !parent.checkVisibility()) continue;
      out.push(text);
    }
    for (const el of Array.from(document.querySelectorAll("[title], [placeholder], [aria-label], [alt]"))) {
      if (inMenu(el)) continue;
      for (const name of ["title", "placeholder", "aria-label", "alt"]) {
        const value = el.getAttribute(name);
        if (value) out.push(value);
      }
    }
    out.push(document.title);
    return out;
  });
}

/** Walks home, paste, open, the document, search, links, the lightbox and an export; returns all texts. */
async function walk(lang: string): Promise<{ texts: string[]; dialogs: string[]; webAlert: string }> {
  const texts: string[] = [];
  const dialogs: string[] = [];
  const v: ViewerPage = await openViewer(browser, inject("baseUrl"), {
    bridge: {
      files: { [DOC_PATH]: { content: DOCUMENT } },
      dialog: [DOC_PATH],
      save: ["/home/u/docs/doc.html"],
      assets: { "pics/a.png": PNG_PIXEL },
    },
    storage: { "quex-lang": lang, "qx-recent": JSON.stringify([DOC_PATH]) },
  });
  const p = v.page;
  p.on("dialog", (d) => {
    dialogs.push(d.message());
    void d.dismiss();
  });
  texts.push(...(await shownTexts(p)));

  await p.locator(".home-actions button.paste").click();
  await p.locator("textarea.paste-area").waitFor();
  texts.push(...(await shownTexts(p)));
  await p.locator(".home-actions button.ghost").click();

  await p.locator(".home-actions button.primary").click();
  await untilEnhanced(p, "opened");
  await p.locator(".qx-content .mermaid-error summary").waitFor();
  texts.push(...(await shownTexts(p)));

  await p.locator("input.search").fill("walk");
  await p.locator(".sidebar .results button.result").first().waitFor();
  texts.push(...(await shownTexts(p)));
  await p.locator("input.search").fill("");

  await p.locator('.qx-content a[href^="https:"]').click();
  await p.locator('.qx-content a[href="tel:1"]').click();
  await expect.poll(() => dialogs.length).toBe(2);
  await p.locator('.qx-content a[href="other.md"]').click();
  await expect.poll(async () => (await statusLog(p)).some((t) => t.includes("/home/u/docs/other.md"))).toBe(true);

  await p.locator(".qx-content img").click();
  await p.locator(".lightbox-tip").waitFor();
  texts.push(...(await shownTexts(p)));
  await p.keyboard.press("Escape");

  await p.locator(".content").evaluate((pane) => pane.scrollTo(0, pane.scrollHeight));
  await p.locator("button.to-top").waitFor();
  texts.push(...(await shownTexts(p)));

  // The HTML export, saved where the dialog points.
  const log = (await statusLog(p)).length;
  await p.locator(".actions button.icon").nth(1).click();
  await expect.poll(async () => (await statusLog(p)).length).toBeGreaterThan(log + 1);
  texts.push(...(await statusLog(p)), ...(await shownTexts(p)));
  expect(v.errors).toEqual([]);
  await v.close();

  // The Open button of the web preview.
  const web = await openViewer(browser, inject("baseUrl"), { storage: { "quex-lang": lang } });
  const alert = new Promise<string>((resolve) =>
    web.page.once("dialog", (d) => (resolve(d.message()), void d.dismiss())),
  );
  await web.page.locator(".home-actions button.primary").click();
  const webAlert = await alert;
  await web.close();
  return { texts, dialogs, webAlert };
}

describe("the interface texts in every language", () => {
  for (const lang of ["en", "de", "fr", "es", "ru"]) {
    it(`${lang}: no Chinese, Japanese or Korean character anywhere outside the document`, async () => {
      const { texts, dialogs, webAlert } = await walk(lang);
      const foreign = [...texts, ...dialogs, webAlert].filter((t) => CJK.test(t));
      expect(foreign).toEqual([]);
      // The walk reached every screen: the dialogs and the export were seen.
      expect(dialogs).toHaveLength(2);
      expect(dialogs[0]).toContain("example.com");
      expect(texts.some((t) => t.includes("Ctrl+F"))).toBe(true);
    }, 120_000);
  }

  for (const lang of ["ja", "ko"]) {
    it(`${lang}: none of the Chinese texts`, async () => {
      const { texts, dialogs, webAlert } = await walk(lang);
      const all = [...texts, ...dialogs, webAlert].join("\n");
      for (const chinese of [
        "渲染完成",
        "已打开",
        "复制",
        "图表渲染",
        "打开外部链接",
        "相对链接",
        "回到顶部",
        "点击图片以外",
        "本地渲染",
        "导出成功",
        "检测到",
        "包含",
      ]) {
        expect(all, chinese).not.toContain(chinese);
      }
    }, 120_000);
  }

  it("zh: every text reads as it always has", async () => {
    const { texts, dialogs, webAlert } = await walk("zh");
    const exact = [
      "像打开 PDF 一样打开 Markdown",
      "把 .md 文件拖到窗口任意位置",
      "或",
      "Open",
      "Paste Markdown",
      "📋 Paste Markdown",
      "把 Markdown 粘贴到这里…",
      "Preview",
      "Cancel",
      "QUEX 0.1 · Folioscope · 本地渲染 · 默认阻止脚本与远程资源",
      "检测到未闭合的代码围栏（```），已按文档末尾闭合处理",
      "包含 1 个 Mermaid 图表，将异步渲染",
      "检测到 Front Matter，已显示在文档上方",
      "复制",
      "⚠️ 图表渲染失败（点击查看源码）",
      "滚轮、+/− 或双击缩放 · 拖动移动 · 点击图片以外或按 Esc 关闭",
      "回到顶部",
      "正在导出 HTML…",
      "导出成功",
    ];
    for (const text of exact) expect(texts, text).toContain(text);
    expect(texts).toContainEqual(expect.stringMatching(/^已打开 doc\.md（UTF-8，\d+\.\d KB）$/));
    expect(texts).toContainEqual(expect.stringMatching(/^渲染完成 \d+ms · \d+ 字$/));
    expect(texts).toContainEqual(expect.stringMatching(/^第 \d+ 行：/));
    expect(dialogs).toEqual([
      "打开外部链接？\n目标域名：example.com\nhttps://example.com/x",
      "不支持打开此类链接：\ntel:1",
    ]);
    expect(texts).toContain("找不到文件：/home/u/docs/other.md");
    expect(webAlert).toBe("网页预览模式请使用「Paste Markdown」；桌面版支持Open。");
  }, 120_000);
});

describe("a change of language", () => {
  it("re-words the status, the diagnostics and the controls at once and keeps the reading place", async () => {
    const v = await openViewer(browser, inject("baseUrl"), {
      bridge: {
        files: { [DOC_PATH]: { content: DOCUMENT } },
        pending: { failFirst: 0, paths: [DOC_PATH] },
        assets: { "pics/a.png": PNG_PIXEL },
      },
      storage: { "quex-lang": "en" },
    });
    const p = v.page;
    await untilEnhanced(p, "opened");
    await expect.poll(() => p.locator(".statusbar > span").first().innerText()).toMatch(/^Rendered in /);
    const place = () =>
      p.evaluate(() => {
        const pane = document.querySelector(".content") as HTMLElement;
        const top = pane.getBoundingClientRect().top;
        const first = Array.from(document.querySelectorAll(".qx-content > p")).find(
          (e) => e.getBoundingClientRect().bottom > top + 1,
        );
        // Plus 0: a place a fraction of a pixel above rounds to -0, the same place.
        return { text: first?.textContent, offset: Math.round((first?.getBoundingClientRect().top ?? 0) - top) + 0 };
      });
    await p.locator(".content").evaluate((pane) => {
      const target = Array.from(pane.querySelectorAll(".qx-content > p")).find(
        (e) => e.textContent === "Filler line 40 of the walk.",
      );
      if (target) pane.scrollTop += target.getBoundingClientRect().top - pane.getBoundingClientRect().top;
    });
    const before = await place();
    expect(before.text).toBe("Filler line 40 of the walk.");
    await p.locator(".topbar select.lang").selectOption("de");
    await expect
      .poll(() => p.locator(".statusbar > span").first().innerText())
      .toMatch(/^Gerendert in \d+ ms · [\d.]+ Wörter$/);
    expect(await p.locator(".sidebar .diags li").allInnerTexts()).toEqual([
      "Nicht geschlossener Codeblock erkannt, am Dokumentende geschlossen",
      "Enthält 1 Mermaid-Diagramm, wird asynchron gerendert",
      "Front Matter erkannt, über dem Dokument angezeigt",
    ]);
    await expect.poll(() => p.locator(".qx-content .code-copy").first().innerText()).toBe("Kopieren");
    expect(await place()).toEqual(before);
    // The diagram is drawn (here: fails) once it comes near the screen.
    await p.locator(".qx-content .mermaid-block").scrollIntoViewIfNeeded();
    await expect.poll(() => p.locator(".qx-content .mermaid-error summary").innerText()).toMatch(/^⚠️ Diagramm/);
    expect(v.errors).toEqual([]);
    await v.close();
  }, 120_000);
});
