// The document view's controls and panels in a real page: texts, classes and what each one does.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { openViewer, statusShown, statusText, type ViewerPage } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

const SAMPLE = [
  "---",
  "title: Demo",
  "---",
  "# Intro",
  "",
  "Text with a [web link](https://example.com/x) and a [relative one](other.md) and [an anchor](#part-b).",
  "",
  ...Array.from({ length: 40 }, (_, i) => `Filler paragraph ${i + 1}.\n`),
  "## Part A",
  "",
  ...Array.from({ length: 40 }, (_, i) => `More filler ${i + 1}.\n`),
  "## Part B",
  "",
  "#### Deep heading",
  "",
  ...Array.from({ length: 40 }, (_, i) => `Closing filler ${i + 1}.\n`),
].join("\n");

async function openSample(extra: { lang?: string } = {}): Promise<ViewerPage> {
  const v = await openViewer(browser, inject("baseUrl"), {
    bridge: {
      files: { "/home/u/docs/demo.md": { content: SAMPLE, encoding: "GB18030(gb18030)", size: 1536 } },
      dialog: ["/home/u/docs/demo.md"],
    },
    storage: extra.lang ? { "quex-lang": extra.lang } : {},
  });
  await v.page.getByRole("button", { name: "Open", exact: true }).click();
  await v.page.locator(".qx-content h1").waitFor();
  return v;
}

function texts(page: Page, selector: string): Promise<string[]> {
  return page.locator(selector).allInnerTexts();
}

describe("home screen", () => {
  it("shows its fixed texts and the six key hints", async () => {
    const v = await openViewer(browser, inject("baseUrl"), { bridge: {}, locale: "en-US" });
    const p = v.page;
    expect(await p.locator(".home-card .logo").innerText()).toBe("📄");
    expect(await p.locator(".home-card .subtitle").innerText()).toBe("Open Markdown like a PDF");
    expect(await p.locator(".dropzone .drop-hint").innerText()).toBe("Drop a .md file anywhere in the window");
    expect(await p.locator(".drop-or").evaluate((el) => [el.children.length, el.textContent])).toEqual([2, "or"]);
    expect(await texts(p, ".home-actions button")).toEqual(["Open", "Open Folder", "Paste Markdown"]);
    expect(await p.locator(".home-actions button.primary").innerText()).toBe("Open");
    expect(await p.locator(".kbd-hints > span").evaluateAll((els) => els.map((e) => e.textContent))).toEqual([
      "Ctrl+O Open",
      "Ctrl+F Search",
      "T Theme",
      "S View",
      "+− Font size",
      "W Close",
    ]);
    expect(await p.locator(".kbd-hints kbd").count()).toBe(7);
    await v.close();
  });
});

describe("document view", () => {
  it("shows the title area, badges and the status bar segments for a file", async () => {
    const v = await openSample();
    const p = v.page;
    expect(await p.locator(".topbar .title strong").innerText()).toBe("demo.md");
    expect(await p.locator(".topbar .title .meta").innerText()).toBe("docs");
    expect(await p.locator(".topbar .title .meta").getAttribute("title")).toBe("/home/u/docs/demo.md");
    expect(await texts(p, ".topbar .title .badge")).toEqual(["GB18030(gb18030)", "安全模式"]);
    expect(await p.locator(".badge.ok").count()).toBe(1);
    await expect.poll(() => statusShown(p, /^已打开 demo\.md（GB18030\(gb18030\)，1\.5 KB）$/)).toBe(true);
    await expect.poll(() => statusText(p)).toMatch(/^渲染完成 \d+ms · \d+ 字$/);
    expect(await p.locator(".statusbar > span").evaluateAll((els) => els.slice(1).map((e) => e.textContent))).toEqual([
      "📖 已读：0%",
      "📄 大小：1.5 KB",
      "",
      "QUEX 0.1 · Folioscope · 本地渲染 · 默认阻止脚本与远程资源",
    ]);
    expect(await p.locator(".statusbar .spacer").count()).toBe(1);
    expect(await p.locator(".topbar.no-print .progress.no-print").count()).toBe(1);
    expect(await p.locator("aside.sidebar.no-print").count()).toBe(1);
    expect(await p.locator("footer.statusbar.no-print").count()).toBe(1);
    await v.close();
  });

  it("has the controls in order with their tooltips", async () => {
    const v = await openSample();
    // Each control with its tooltip, accessible name and face; a group lists its buttons after it.
    const controls = await v.page.locator(".topbar .actions > *").evaluateAll((els) =>
      els.flatMap((e) => {
        const describe = (c: Element) =>
          `${c.tagName.toLowerCase()}.${c.className}|${c.getAttribute("title") ?? ""}|${c.getAttribute("aria-label") ?? ""}|${c instanceof HTMLSelectElement || c instanceof HTMLInputElement ? "" : (c.textContent ?? "")}`;
        if (e.classList.contains("group"))
          return [`group|${e.getAttribute("role")}|${e.getAttribute("aria-label")}`, ...[...e.children].map(describe)];
        if (e.classList.contains("chk")) return [describe(e), describe(e.querySelector("input") as Element)];
        return [describe(e)];
      }),
    );
    expect(controls).toEqual([
      "input.search||搜索…|",
      "select.view|视图（S）||",
      "group|group|复制与导出",
      "button.icon|复制富文本（可贴 Word）|复制富文本（可贴 Word）|📋",
      "button.icon|导出 HTML|导出 HTML|🌐",
      "button.icon|导出 Word (.docx)|导出 Word (.docx)|📄",
      "button.icon|导出 PDF|导出 PDF|🖨️",
      "group|group|字号与主题",
      "button.icon|缩小字号|缩小字号|A−",
      "button.icon|放大字号|放大字号|A＋",
      "button.icon|切换主题|切换主题|🌙",
      "select.lang|界面语言||",
      // The bar shows a picture; the long text is the tooltip, the short one the check box's name.
      "label.chk|允许加载远程图片（可能暴露 IP）||🖼️",
      "input.||远程图片|",
      "div.app-menu|||☰",
      "button.ghost|||关闭",
    ]);
    expect(await v.page.locator("input.search").getAttribute("placeholder")).toBe("搜索…");
    expect(
      await v.page
        .locator(".actions select.view")
        .locator("option")
        .evaluateAll((os) => os.map((o) => `${(o as HTMLOptionElement).value}:${o.textContent}`)),
    ).toEqual(["rendered:阅读", "source:源码", "split:分栏"]);
    expect(
      await v.page
        .locator("select.lang option")
        .evaluateAll((os) => os.map((o) => `${(o as HTMLOptionElement).value}:${o.textContent}`)),
    ).toEqual([
      "zh:中文",
      "en:English",
      "ja:日本語",
      "ko:한국어",
      "de:Deutsch",
      "es:Español",
      "fr:Français",
      "ru:Русский",
    ]);
    // What the export buttons do is checked in exportActions.test.ts.
    await v.close();
  });

  it("switches view modes; the source shows the whole text unscaled, split shows both", async () => {
    const v = await openSample();
    const p = v.page;
    const view = p.locator(".actions select.view");
    const parts = (css: string) =>
      p.locator(css).evaluateAll((els) => els.map((e) => `${e.tagName.toLowerCase()}.${e.className}`));
    await view.selectOption("source");
    expect(await p.locator(".body").getAttribute("class")).toBe("body mode-source");
    expect(await p.locator(".qx-content").count()).toBe(0);
    expect(await parts(".content > *")).toEqual(["pre.source source-view"]);
    expect(await p.locator("pre.source").evaluate((el) => el.textContent)).toBe(SAMPLE);
    // Split: the reading pane and the source pane side by side, each scrolling on its own.
    await view.selectOption("split");
    expect(await parts(".body > *")).toEqual(["main.content", "pre.source source-view pane", "aside.sidebar no-print"]);
    expect(await parts(".content > *")).toEqual(["div.front-matter no-print", "article.qx-content"]);
    expect(await p.locator("pre.source.pane").evaluate((el) => el.textContent)).toBe(SAMPLE);
    const halves = await p.evaluate(() => {
      const a = document.querySelector(".content")?.getBoundingClientRect();
      const b = document.querySelector("pre.source.pane")?.getBoundingClientRect();
      return a && b
        ? { left: Math.round(a.width), right: Math.round(b.width), gap: Math.round(b.left - a.right) }
        : null;
    });
    expect(halves && Math.abs(halves.left - halves.right)).toBeLessThanOrEqual(1);
    expect(halves?.gap).toBe(0);
    // The article is created anew and filled again.
    await p.locator(".qx-content h1").waitFor();
    await view.selectOption("rendered");
    expect(await p.locator("pre.source").count()).toBe(0);
    await v.close();
  });

  it("shows the rendered document after a file was opened in the source view", async () => {
    const v = await openViewer(browser, inject("baseUrl"), {
      bridge: { files: { "/s.md": { content: "# Opened in source" } }, dialog: ["/s.md"] },
    });
    await v.page.keyboard.type("s");
    await v.page.getByRole("button", { name: "Open", exact: true }).click();
    await v.page.locator("pre.source", { hasText: "# Opened in source" }).waitFor();
    expect(await v.page.locator(".qx-content").count()).toBe(0);
    await v.page.locator(".actions select.view").selectOption("rendered");
    await v.page.locator(".qx-content h1", { hasText: "Opened in source" }).waitFor();
    await v.close();
  });

  it("steps the font scale with the buttons and stores it", async () => {
    const v = await openSample();
    const p = v.page;
    const font = () => p.locator(".qx-content").evaluate((el) => (el as HTMLElement).style.fontSize);
    for (let i = 0; i < 3; i++) await p.getByRole("button", { name: "放大字号" }).click();
    expect(await font()).toBe("130%");
    expect(await p.evaluate(() => localStorage.getItem("qx-font-scale"))).toBe("1.3");
    for (let i = 0; i < 9; i++) await p.getByRole("button", { name: "缩小字号" }).click();
    expect(await font()).toBe("80%");
    await v.close();
  });

  it("switches the theme, re-filling the article each time", async () => {
    const v = await openSample();
    const p = v.page;
    const count = () => p.locator("#qx-content").getAttribute("data-insertion").then(Number);
    const before = await count();
    await p.locator("button.icon", { hasText: "🌙" }).click();
    expect(await p.evaluate(() => [document.documentElement.dataset.theme, localStorage.getItem("qx-theme")])).toEqual([
      "dark",
      "dark",
    ]);
    expect(await p.locator("button.icon", { hasText: "☀️" }).count()).toBe(1);
    expect(await count()).toBe(before + 1);
    await p.locator(".chk input").check();
    expect(await count()).toBe(before + 2);
    await v.close();
  });

  it("changes every label, the status and the diagnostics with the language at once", async () => {
    const v = await openSample();
    const p = v.page;
    await expect.poll(() => statusText(p)).toMatch(/^渲染完成 \d+ms · \d+ 字$/);
    const figures = (await statusText(p)).match(/\d+/g);
    await p.locator("select.lang").selectOption("en");
    expect(await p.locator("button.ghost", { hasText: "Close" }).count()).toBe(1);
    expect(await p.locator("input.search").getAttribute("placeholder")).toBe("Search…");
    expect(await p.locator(".sidebar h3").first().innerText()).toBe("OUTLINE");
    expect(await p.locator(".badge.ok").innerText()).toBe("Safe mode");
    // The same figures, worded again.
    expect(await statusText(p)).toBe(
      `Rendered in ${figures?.[0]} ms · ${Number(figures?.[1]).toLocaleString("en-US")} words`,
    );
    expect(await p.locator(".sidebar .diags li").allInnerTexts()).not.toContainEqual(
      expect.stringMatching(/[\p{Script=Han}]/u),
    );
    expect(await p.evaluate(() => [localStorage.getItem("quex-lang"), Reflect.get(window, "__QUEX_LANG__")])).toEqual([
      "en",
      "en",
    ]);
    await v.close();
  });

  it("counts hits only while the search box is not empty, inside the end of the box", async () => {
    const v = await openSample();
    const p = v.page;
    const counter = p.locator(".actions > span.hits");
    expect(await counter.count()).toBe(0);
    await p.locator("input.search").fill("   ");
    expect(await counter.evaluate((el) => el.textContent)).toBe("0/0 处");
    await p.locator("input.search").fill("Filler");
    // "Filler", "More filler", "Closing filler": one mark each, case aside.
    await expect.poll(() => counter.evaluate((el) => el.textContent)).toBe("1/120 处");
    expect(await p.locator(".qx-content mark.hit").count()).toBe(120);
    const inside = await counter.evaluate((el) => {
      const box = el.getBoundingClientRect();
      const search = document.querySelector("input.search")?.getBoundingClientRect();
      return (
        !!search &&
        box.left >= search.left &&
        box.right <= search.right + 0.5 &&
        box.top >= search.top &&
        box.bottom <= search.bottom
      );
    });
    expect(inside).toBe(true);
    await p.locator("input.search").fill("");
    expect(await counter.count()).toBe(0);
    await v.close();
  });

  it("never navigates on a link click", async () => {
    const v = await openSample();
    const p = v.page;
    const url = p.url();
    for (const name of ["web link", "relative one", "an anchor"]) {
      await p.locator(".qx-content a", { hasText: name }).click();
    }
    await p.waitForTimeout(200);
    expect(p.url()).toBe(url);
    expect(await p.locator(".qx-content h1").count()).toBe(1);
    await v.close();
  });
});

describe("side bar and reading position", () => {
  it("lists the outline, marks the heading at the top and scrolls on click", async () => {
    const v = await openSample();
    const p = v.page;
    expect(
      await p
        .locator(".outline a")
        .evaluateAll((as) => as.map((a) => `${a.className}|${a.getAttribute("href")}|${a.textContent}`)),
    ).toEqual(["lv-1|#intro|Intro", "lv-2|#part-a|Part A", "lv-2|#part-b|Part B", "lv-4|#deep-heading|Deep heading"]);
    await p.locator(".outline a", { hasText: "Part B" }).click();
    // Aligned to the pane's top less the 64 px scroll margin; the address does not change.
    const topInPane = () =>
      p.locator("#part-b").evaluate((el) => {
        const pane = document.querySelector(".content");
        return pane ? Math.round(el.getBoundingClientRect().top - pane.getBoundingClientRect().top) : NaN;
      });
    await expect.poll(topInPane).toBe(64);
    expect(p.url().endsWith("#part-b")).toBe(false);
    // The active entry is the lowest h1–h4 within 80 px of the viewport top.
    const place = (id: string, y: number) =>
      p.evaluate(
        ([hid, top]) => {
          const pane = document.querySelector(".content");
          const h = document.getElementById(hid);
          if (pane && h) pane.scrollTop += h.getBoundingClientRect().top - top;
        },
        [id, y] as const,
      );
    const active = () => p.locator(".outline a.active").innerText();
    await place("part-b", 60);
    await expect.poll(active).toBe("Part B");
    await place("deep-heading", 40);
    await expect.poll(() => p.locator(".statusbar > span").nth(1).innerText()).not.toBe("📖 已读：0%");
    await expect.poll(active).toBe("Deep heading");
    await place("intro", 70);
    await expect.poll(active).toBe("Intro");
    // Above the first heading nothing qualifies, so the first heading stays active.
    await p.locator(".content").evaluate((el) => el.scrollTo(0, 0));
    await p.waitForTimeout(100);
    expect(await active()).toBe("Intro");
    expect(await p.locator(".outline a.active").count()).toBe(1);
    await v.close();
  });

  it("moves the progress with the pane and offers back-to-top past a quarter", async () => {
    const v = await openSample();
    const p = v.page;
    expect(await p.locator(".to-top").count()).toBe(0);
    await p.locator(".content").evaluate((el) => el.scrollTo(0, (el.scrollHeight - el.clientHeight) / 2));
    await expect.poll(() => p.locator(".statusbar > span").nth(1).innerText()).toBe("📖 已读：50%");
    // Half of an odd number of pixels is reached to the nearest pixel.
    const width = await p.locator(".progress").evaluate((el) => (el as HTMLElement).style.width);
    expect(width).toMatch(/^\d+(\.\d+)?%$/);
    expect(Math.abs(parseFloat(width) - 50)).toBeLessThan(0.1);
    expect(await p.locator("button.to-top.no-print").getAttribute("title")).toBe("回到顶部");
    await p.locator(".to-top").click();
    await expect.poll(() => p.locator(".content").evaluate((el) => el.scrollTop)).toBe(0);
    await expect.poll(() => p.locator(".to-top").count()).toBe(0);
    await v.close();
  });

  it("shows the front matter above the document, opens the panel with the YAML as written and lists the diagnostics", async () => {
    const v = await openSample();
    const p = v.page;
    const fmHeading = p.locator(".sidebar h3", { hasText: "Front Matter" });
    const toggle = fmHeading.getByRole("button", { name: "Front Matter" });
    expect(await fmHeading.evaluate((el) => el.textContent)).toBe("Front Matter ▸");
    expect(await toggle.getAttribute("aria-expanded")).toBe("false");
    await fmHeading.click();
    expect(await fmHeading.evaluate((el) => el.textContent)).toBe("Front Matter ▾");
    expect(await toggle.getAttribute("aria-expanded")).toBe("true");
    expect(await p.locator("pre.fm").evaluate((el) => el.textContent)).toBe("title: Demo");
    expect(await texts(p, ".content > .front-matter th, .content > .front-matter td")).toEqual(["title", "Demo"]);
    // From the keyboard: Enter and Space on the focused toggle close and open it again.
    await toggle.focus();
    await p.keyboard.press("Enter");
    expect(await toggle.getAttribute("aria-expanded")).toBe("false");
    expect(await p.locator("pre.fm").count()).toBe(0);
    await p.keyboard.press(" ");
    expect(await toggle.getAttribute("aria-expanded")).toBe("true");
    expect(
      await p.locator("ul.diags li").evaluateAll((ls) => ls.map((l) => `${l.className}|${l.textContent}`)),
    ).toEqual(["info|检测到 Front Matter，已显示在文档上方"]);
    await v.close();
  });

  it("shows a YAML alias bomb as written and its table capped while the page stays responsive", async () => {
    const v = await openViewer(browser, inject("baseUrl"), { bridge: {} });
    const p = v.page;
    const lines = ["a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol]"];
    const names = "abcdefghi";
    for (let i = 1; i < names.length; i++) {
      const prev = `*${names[i - 1]}`;
      lines.push(`${names[i]}: &${names[i]} [${Array(9).fill(prev).join(", ")}]`);
    }
    const text = `---\n${lines.join("\n")}\n---\n# Bomb\n`;
    await p.evaluate((t) => window.__quexTestImport?.(t), text);
    await p.locator(".qx-content h1").waitFor();
    await p.locator(".sidebar h3", { hasText: "Front Matter" }).click();
    expect(await p.locator("pre.fm").evaluate((el) => el.textContent)).toBe(lines.join("\n"));
    expect(await p.locator(".content > .front-matter td").count()).toBeLessThanOrEqual(600);
    expect(await texts(p, ".content > .front-matter td")).toContain("…");
    expect(await p.evaluate(() => 6 * 7)).toBe(42);
    await p.keyboard.type("t");
    expect(await p.evaluate(() => document.documentElement.dataset.theme)).toBe("dark");
    expect(v.errors).toEqual([]);
    await v.close();
  });

  it("warns in the badge and lists an unclosed fence; a plain document leaves the side bar empty", async () => {
    const v = await openViewer(browser, inject("baseUrl"), { bridge: {} });
    const p = v.page;
    await p.evaluate(() => window.__quexTestImport?.("text\n\n```js\nnever closed"));
    await p.locator(".qx-content .code-block").waitFor();
    expect(await p.locator(".badge.warn").innerText()).toBe("有提示");
    expect(await p.locator("ul.diags li.warn").count()).toBe(1);
    await p.evaluate(() => window.__quexTestImport?.("just a paragraph"));
    await p.locator(".qx-content p", { hasText: "just a paragraph" }).waitFor();
    expect(await p.locator(".sidebar").evaluate((el) => el.childElementCount)).toBe(0);
    expect(await p.locator(".statusbar > span").evaluateAll((els) => els.map((e) => e.textContent))).toEqual([
      expect.stringMatching(/^渲染完成/),
      "📖 已读：0%",
      "📄 大小：0.0 KB",
      "",
      "QUEX 0.1 · Folioscope · 本地渲染 · 默认阻止脚本与远程资源",
    ]);
    await v.close();
  });
});
