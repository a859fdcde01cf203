// The enhancement in a real page: diagrams on demand, images through the fake host, copy buttons, tables, check boxes.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { engineOptions } from "../src/enhance/diagramEngine";
import { DIST_DIR, launchChromium } from "./support/harness.mjs";
import { DOC_PATH, PNG_PIXEL, openDocument, pasteDocument, recordRequests } from "./support/documents";
import { callsOf, openViewer } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

const base = () => inject("baseUrl");

// The diagram engine's own chunks: Mermaid and the layout libraries only it uses.
const ENGINE_CHUNK = /\/assets\/(?:mermaid|cytoscape|dagre|elk|flowDiagram)[^/]*\.js$/;

const TWO_DIAGRAMS = [
  "# Two",
  "",
  "```mermaid",
  "graph TD",
  "  A[First one] --> B",
  "```",
  "",
  "```mermaid",
  "graph TD",
  "  C[Second one] --> D",
  "```",
].join("\n");

function diagramState(page: Page) {
  return page.locator(".qx-content .mermaid-block").evaluateAll((blocks) =>
    blocks.map((b) => {
      const svg = b.querySelector(".mermaid-svg > svg");
      const rect = svg?.querySelector(".node rect");
      return {
        id: svg?.id ?? null,
        labels: [...(svg?.querySelectorAll(".nodeLabel") ?? [])].map((l) => l.textContent),
        fill: rect ? getComputedStyle(rect).fill : null,
        loading: b.querySelector(".mermaid-loading")?.textContent ?? null,
      };
    }),
  );
}

describe("diagrams", () => {
  it("never fetches the engine for a document without diagrams, and fetches it for the first diagram", async () => {
    const v = await openViewer(browser, base(), { bridge: {} });
    const requests = recordRequests(v.page);
    await pasteDocument(v.page, "# Plain\n\nNo diagram, but `code` and a table:\n\n| a |\n|---|\n| 1 |\n");
    expect(requests.filter((u) => ENGINE_CHUNK.test(u))).toEqual([]);
    await pasteDocument(v.page, TWO_DIAGRAMS);
    expect(requests.filter((u) => ENGINE_CHUNK.test(u)).length).toBeGreaterThan(0);
    expect(v.errors).toEqual([]);
    await v.close();
  });

  it("draws two diagrams in document order and draws them again in the other theme", async () => {
    const v = await openViewer(browser, base(), { bridge: {}, storage: { "qx-theme": "light" } });
    await pasteDocument(v.page, TWO_DIAGRAMS);
    const light = await diagramState(v.page);
    expect(light.map((d) => d.id?.replace(/^mmd-\d+-/, "mmd-{ms}-"))).toEqual(["mmd-{ms}-0", "mmd-{ms}-1"]);
    expect(light.map((d) => d.labels)).toEqual([
      ["First one", "B"],
      ["Second one", "D"],
    ]);
    await v.page.locator(".topbar button.icon", { hasText: "🌙" }).click();
    await v.page.waitForFunction(
      (ids) => {
        const now = [...document.querySelectorAll(".qx-content .mermaid-svg > svg")].map((s) => s.id);
        return now.length === 2 && now.every((id, i) => id !== ids[i]);
      },
      light.map((d) => d.id),
    );
    const dark = await diagramState(v.page);
    expect(dark.map((d) => d.labels)).toEqual(light.map((d) => d.labels));
    // The engine's dark theme paints the nodes differently from its default theme.
    expect(dark[0]?.fill).not.toBe(light[0]?.fill);
    expect(v.errors).toEqual([]);
    await v.close();
  });

  it("shows a diagram that does not parse as closed details with its source as text, and leaves nothing behind", async () => {
    const source = "graph TD\n  A[<b>x</b> & y] -->";
    const v = await openViewer(browser, base(), { bridge: {} });
    await pasteDocument(
      v.page,
      `Before\n\n\`\`\`mermaid\n${source}\n\`\`\`\n\n\`\`\`mermaid\ngraph TD\n  Ok --> Fine\n\`\`\`\n`,
    );
    const failed = v.page.locator(".mermaid-block details.mermaid-error");
    expect(await failed.count()).toBe(1);
    expect(await failed.evaluate((d) => (d instanceof HTMLDetailsElement ? d.open : null))).toBe(false);
    expect(await failed.locator("summary").evaluate((el) => el.firstChild?.textContent)).toBe(
      "⚠️ 图表渲染失败（点击查看源码）",
    );
    // The engine's reason, its first line as text.
    expect(await failed.locator("summary .mermaid-reason").textContent()).toMatch(/\S/);
    await failed.locator("summary").click();
    expect(await failed.locator("pre").textContent()).toBe(source);
    expect(await failed.locator("pre b").count()).toBe(0);
    // The other diagram is still drawn.
    expect(await v.page.locator(".mermaid-block .mermaid-svg svg").count()).toBe(1);
    // The engine's scratch elements and error drawings are gone, from the page and from the frame it draws in.
    expect(await v.page.evaluate(() => [...document.body.children].map((c) => c.id || c.className))).toEqual([
      "root",
      "qx-diagram-frame",
    ]);
    const frameBody = await v.page.evaluate(() => {
      const frame = document.querySelector<HTMLIFrameElement>("iframe.qx-diagram-frame");
      return [...(frame?.contentDocument?.body.children ?? [])].map((c) => c.id || c.tagName);
    });
    expect(frameBody).toEqual([]);
    await v.close();
  });

  // Diagrams whose drawing depends on measured text: wrapped and HTML labels, messages, a chart
  // spanning its container.
  const MEASURED = [
    'flowchart LR\n  A[A long label that the engine has to wrap over two lines] --> B{Short}\n  B -->|a label on the edge| C["`**Bold** and _italic_`"]',
    "sequenceDiagram\n  Alice->>Bob: A message long enough to measure\n  Bob-->>Alice: Reply\n  Note over Alice,Bob: A note spanning both",
    "classDiagram\n  class Reader {\n    +String name\n    +open(path) bool\n  }\n  Reader <|-- Viewer",
    "gantt\n  dateFormat YYYY-MM-DD\n  section Writing\n  Draft :a1, 2024-01-01, 10d\n  Review :after a1, 5d",
    'pie title Time spent\n  "Reading" : 60\n  "Writing" : 40',
  ];

  // Runs in a page: draws `sources` with the engine of the diagram frame, or of the window itself
  // when it is the frame's page.
  async function drawInEngine([sources, options]: readonly [string[], unknown]): Promise<string[]> {
    type EngineWindow = {
      quexDiagramEngine: {
        initialize(o: unknown): void;
        engine: { render(id: string, s: string): Promise<{ svg: string }> };
      };
    };
    const frame = document.querySelector<HTMLIFrameElement>("iframe.qx-diagram-frame");
    const { quexDiagramEngine } = (frame?.contentWindow ?? window) as unknown as EngineWindow;
    const out: string[] = [];
    for (const [i, source] of sources.entries()) {
      quexDiagramEngine.initialize(options);
      out.push((await quexDiagramEngine.engine.render(`same-${i}`, source)).svg);
    }
    return out;
  }

  it("draws in its own frame exactly what it drew in the viewer's page, under the viewer's stylesheet", async () => {
    const v = await openViewer(browser, base(), { bridge: {} });
    await pasteDocument(v.page, TWO_DIAGRAMS);
    await v.page.locator(".qx-content .mermaid-svg svg").first().waitFor();
    // A fixed seed: the engine draws some lines with random wobbles otherwise.
    const options = { ...engineOptions("light", false), handDrawnSeed: 7 };
    const inFrame = await v.page.evaluate(drawInEngine, [MEASURED, options] as const);
    // The way it drew before: the engine's page carrying the viewer's stylesheet, in a window as wide.
    const stylesheets = [
      ...readFileSync(join(DIST_DIR, "index.html"), "utf8").matchAll(/<link rel="stylesheet"[^>]*href="([^"]+)"/g),
    ].map((m) => m[1]);
    expect(stylesheets.length).toBeGreaterThan(0);
    const page = await v.context.newPage();
    await page.goto(new URL("diagrams.html", base()).href);
    await page.evaluate(async (hrefs) => {
      await Promise.all(
        hrefs.map(
          (href) =>
            new Promise((resolve, reject) => {
              const link = document.createElement("link");
              link.rel = "stylesheet";
              link.href = href;
              link.onload = resolve;
              link.onerror = reject;
              document.head.append(link);
            }),
        ),
      );
    }, stylesheets);
    const inPage = await page.evaluate(drawInEngine, [MEASURED, options] as const);
    expect(inPage).toHaveLength(MEASURED.length);
    expect(inPage.every((svg) => svg.includes("<svg"))).toBe(true);
    expect(inFrame).toEqual(inPage);
    await v.close();
  });

  it("draws a diagram far below the screen only once the reader comes near it", async () => {
    const v = await openViewer(browser, base(), { bridge: {} });
    const prose = Array.from({ length: 300 }, (_, i) => `Paragraph ${i} of the prose between the two diagrams.`).join(
      "\n\n",
    );
    await pasteDocument(
      v.page,
      [
        "```mermaid",
        "graph TD",
        "  A[Top] --> B",
        "```",
        "",
        prose,
        "",
        "```mermaid",
        "graph TD",
        "  C[Bottom] --> D",
        "```",
        "",
      ].join("\n"),
    );
    expect((await diagramState(v.page)).map((d) => d.labels)).toEqual([["Top", "B"], []]);
    await v.page.locator(".qx-content .mermaid-block").last().scrollIntoViewIfNeeded();
    await v.page.locator(".qx-content .mermaid-block").last().locator(".mermaid-svg svg").waitFor();
    expect((await diagramState(v.page)).map((d) => d.labels)).toEqual([
      ["Top", "B"],
      ["Bottom", "D"],
    ]);
    expect(v.errors).toEqual([]);
    await v.close();
  });

  it('keeps an empty diagram loading and gives a raw data-mermaid "0" element the drawing of diagram 0', async () => {
    const v = await openViewer(browser, base(), { bridge: {} });
    const text = [
      "```mermaid",
      "graph TD",
      "  Zero --> One",
      "```",
      "",
      "```mermaid",
      "```",
      "",
      '<div class="raw" data-mermaid="0">raw</div>',
      "",
    ].join("\n");
    await pasteDocument(v.page, text);
    const states = await diagramState(v.page);
    expect(states.map((s) => s.loading)).toEqual([null, "图表渲染中…"]);
    expect(await v.page.locator(".qx-content div.raw .mermaid-svg svg").textContent()).toContain("Zero");
    expect(await v.page.locator(".qx-content div.raw").getAttribute("data-mermaid")).toBe("0");
    await v.close();
  });
});

describe("images", () => {
  it("blocks a remote image with the Chinese notice and lets it load once remote images are allowed", async () => {
    const v = await openDocument(browser, base(), "![r](https://img.example.test/r.png)\n", { lang: "zh" });
    const requests = recordRequests(v.page);
    const placeholder = v.page.locator(".qx-content .asset-placeholder");
    expect(await placeholder.evaluate((el) => el.textContent)).toBe(
      "🔒 为保护隐私，未加载远程图片。点击加载这一张，或在顶栏打开“🖼️ 远程图片”加载全部。\nr: https://img.example.test/r.png",
    );
    await v.page.locator("label.chk input").check();
    await v.page.locator('.qx-content img[src="https://img.example.test/r.png"]').waitFor({ state: "attached" });
    expect(await placeholder.count()).toBe(0);
    await expect.poll(() => requests.includes("https://img.example.test/r.png")).toBe(true);
    await v.close();
  });

  it("reads a local image through the host into a lazy data URL that opens the lightbox", async () => {
    const v = await openDocument(browser, base(), "![a](pics/a.png)\n", { assets: { "pics/a.png": PNG_PIXEL } });
    const img = v.page.locator(".qx-content img");
    expect(
      await img.evaluate((el) => [el.getAttribute("src"), el.getAttribute("loading"), el.getAttribute("data-qx-src")]),
    ).toEqual([PNG_PIXEL, "lazy", null]);
    expect((await callsOf(v.page, "read_asset")).map((c) => c.args)).toEqual([
      { mdPath: DOC_PATH, relPath: "pics/a.png" },
    ]);
    await img.click();
    expect(await v.page.locator(".lightbox img").getAttribute("src")).toBe(PNG_PIXEL);
    await v.close();
  });

  it("zooms the lightbox with the wheel, the keys and a double click, moves it by dragging and captions it with the alt text", async () => {
    const svg =
      '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"><rect width="400" height="300" fill="#0969da"/></svg>';
    const picture = `data:image/svg+xml;base64,${Buffer.from(svg).toString("base64")}`;
    const v = await openDocument(browser, base(), "![A diagram of the pipeline](pics/big.svg)\n", {
      assets: { "pics/big.svg": picture },
    });
    const fontSize = () => v.page.locator("article.qx-content").evaluate((el) => el.style.fontSize);
    const before = await fontSize();
    await v.page.locator(".qx-content img").click();
    const shown = v.page.locator(".lightbox img");
    expect(await v.page.locator(".lightbox-caption").textContent()).toBe("A diagram of the pipeline");
    // Its box once the zoom's short transition has ended.
    const settled = async () => {
      let last = await shown.boundingBox();
      for (;;) {
        await v.page.waitForTimeout(60);
        const now = await shown.boundingBox();
        if (now && last && Math.abs(now.x - last.x) < 0.1 && Math.abs(now.width - last.width) < 0.1) return now;
        last = now;
      }
    };
    const fitted = await settled();
    // The wheel zooms about the pointer: the spot under it stays under it.
    const at = { x: fitted.x + fitted.width * 0.75, y: fitted.y + fitted.height * 0.25 };
    await v.page.mouse.move(at.x, at.y);
    await v.page.mouse.wheel(0, -300);
    const wheeled = await settled();
    expect(wheeled.width).toBeGreaterThan(fitted.width * 1.5);
    expect((at.x - wheeled.x) / wheeled.width).toBeCloseTo(0.75, 2);
    expect((at.y - wheeled.y) / wheeled.height).toBeCloseTo(0.25, 2);
    // "+" zooms the picture, not the document's font.
    await v.page.keyboard.press("+");
    expect((await settled()).width).toBeGreaterThan(wheeled.width * 1.2);
    expect(await fontSize()).toBe(before);
    // A drag moves it by as much as the pointer moved.
    const from = await settled();
    await v.page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await v.page.mouse.down();
    await v.page.mouse.move(from.x + from.width / 2 - 80, from.y + from.height / 2 + 40, { steps: 4 });
    await v.page.mouse.up();
    const dragged = await settled();
    expect(dragged.x - from.x).toBeCloseTo(-80, 0);
    expect(dragged.y - from.y).toBeCloseTo(40, 0);
    expect(await v.page.locator(".lightbox").count()).toBe(1);
    // A double click fits a zoomed picture, and zooms a fitted one; "0" fits it again.
    await shown.dblclick();
    expect((await settled()).width).toBeCloseTo(fitted.width, 0);
    await shown.dblclick();
    expect((await settled()).width).toBeCloseTo(fitted.width * 2.5, 0);
    await v.page.keyboard.press("0");
    expect((await settled()).width).toBeCloseTo(fitted.width, 0);
    await v.page.keyboard.press("Escape");
    expect(await v.page.locator(".lightbox").count()).toBe(0);
    await v.close();
  });

  const placeholders = (page: Page) =>
    page.locator(".qx-content .asset-placeholder").evaluateAll((els) => els.map((e) => e.textContent));

  it("shows the missing-image placeholder for a missing file and for an img without src", async () => {
    const cases = '![m](pics/missing.png)\n\n<img alt="none">\n\n![a](pics/a.png)\n';
    const v = await openDocument(browser, base(), cases, { assets: { "pics/a.png": PNG_PIXEL } });
    expect(await placeholders(v.page)).toEqual([
      "🖼️ 图片缺失: pics/missing.png\n可尝试将图片放回文档同目录",
      "🖼️ 图片缺失: \n可尝试将图片放回文档同目录",
    ]);
    expect((await callsOf(v.page, "read_asset")).map((c) => c.args.relPath)).toEqual([
      "pics/missing.png",
      "",
      "pics/a.png",
    ]);
    await v.close();
  });

  it("shows every local image of pasted text as missing, in the interface language", async () => {
    const v = await openViewer(browser, base(), {
      bridge: { assets: { "pics/a.png": PNG_PIXEL } },
      storage: { "quex-lang": "en" },
    });
    await pasteDocument(v.page, "![a](pics/a.png)\n");
    expect(await placeholders(v.page)).toEqual([
      "🖼️ Image missing: pics/a.png\nTry putting images next to the document",
    ]);
    expect((await callsOf(v.page, "read_asset")).map((c) => c.args)).toEqual([{ mdPath: "", relPath: "pics/a.png" }]);
    await v.close();
  });

  it("leaves data: images alone and never opens the lightbox for them", async () => {
    const v = await openDocument(browser, base(), `<img src="${PNG_PIXEL}" alt="inline">\n`);
    const img = v.page.locator(".qx-content img");
    expect(await img.getAttribute("src")).toBe(PNG_PIXEL);
    expect(await callsOf(v.page, "read_asset")).toEqual([]);
    await img.click();
    expect(await v.page.locator(".lightbox").count()).toBe(0);
    await v.close();
  });
});

describe("copy buttons, tables and check boxes", () => {
  async function clipboard(page: Page): Promise<string> {
    return page.evaluate(() => navigator.clipboard.readText());
  }

  it("copies a table as tab-separated lines, with line breaks in cells as spaces, and restores the label", async () => {
    const v = await openDocument(
      browser,
      base(),
      "| a | b |\n|---|---|\n| 1 | 2 |\n\n<table><tr><th>x\ny\tw</th><td> z </td></tr><tr><td>3</td><td>4</td></tr></table>\n",
    );
    await v.context.grantPermissions(["clipboard-read", "clipboard-write"]);
    const buttons = v.page.locator(".qx-content .table-wrap > button.tbl-copy.no-print");
    expect(await buttons.allTextContents()).toEqual(["复制表格", "复制表格", "复制表格"]);
    await buttons.nth(0).click();
    expect(await clipboard(v.page)).toBe("a\tb\n1\t2");
    expect(await buttons.nth(0).textContent()).toBe("已复制 ✓");
    await buttons.nth(1).click();
    expect(await clipboard(v.page)).toBe("x y w\tz\n3\t4");
    await v.page.waitForFunction(
      () => document.querySelector(".qx-content button.tbl-copy")?.textContent === "复制表格",
    );
    await v.close();
  });

  it("does not wrap a table that sits in a table-wrap already", async () => {
    const v = await openDocument(
      browser,
      base(),
      '<div class="table-wrap"><table><tr><td>kept</td></tr></table></div>\n',
    );
    const wraps = await v.page
      .locator(".qx-content .table-wrap")
      .evaluateAll((els) => els.map((e) => [e.textContent, e.querySelectorAll("button").length]));
    expect(wraps[0]).toEqual(["kept", 0]);
    await v.close();
  });

  it("copies code as plain text without colouring or search marks, and labels the button in the interface language", async () => {
    const code = 'const x = "<b>"; // x & y';
    const v = await openDocument(browser, base(), "```js\n" + code + "\n```\n", { lang: "en" });
    await v.context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await v.page.locator("input.search").fill("x");
    await v.page.locator(".qx-content code mark.hit").first().waitFor();
    const button = v.page.locator(".qx-content .code-copy");
    expect(await button.textContent()).toBe("Copy");
    await button.click();
    expect(await clipboard(v.page)).toBe(code);
    expect(await button.textContent()).toBe("Copied ✓");
    await v.page.waitForFunction(() => document.querySelector(".qx-content .code-copy")?.textContent === "Copy");
    await v.close();
  });

  it("makes task-list check boxes read-only", async () => {
    const v = await openDocument(browser, base(), '- [ ] open\n- [x] done\n\n<input type="CHECKBOX">\n');
    const boxes = v.page.locator('.qx-content input[type="checkbox" i]');
    expect(
      await boxes.evaluateAll((els) =>
        els.map((e) => (e instanceof HTMLInputElement ? [e.disabled, e.checked] : null)),
      ),
    ).toEqual([
      [true, false],
      [true, true],
      [true, false],
    ]);
    await v.close();
  });
});
