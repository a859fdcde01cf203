// The enhancement run with a fake engine and a fake asset reader: order, ids, failures and overtaken runs.
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderMarkdown } from "../../src/render";
import { createDiagramEngineLoader, engineOptions, type DiagramEngine } from "../../src/render/diagramEngine";
import { enhanceContent, type EnhanceServices, type EnhanceSettings } from "../../src/render/enhance";
import { tableCopyText } from "../../src/render/contentControls";
import { imageKind } from "../../src/render/resolveImages";
import { prepareContent } from "../../src/render/remoteContent";

afterEach(() => {
  vi.restoreAllMocks();
});

interface Recorder {
  log: string[];
  services: EnhanceServices;
}

function fakeServices(options: { assets?: Record<string, string>; failDiagram?: (source: string) => boolean; hold?: Promise<void> } = {}): Recorder {
  const log: string[] = [];
  const engine: DiagramEngine = {
    async render(id, source) {
      log.push(`render ${id} ${source}`);
      await options.hold;
      if (options.failDiagram?.(source)) throw new Error("Parse error");
      return { svg: `<svg id="${id}"><text>${source}</text></svg>` };
    },
    shapeImages: async () => [],
  };
  const services: EnhanceServices = {
    async readAsset(mdPath, relPath) {
      log.push(`read ${mdPath} ${relPath}`);
      const found = options.assets?.[relPath];
      if (found === undefined) throw "资源不存在";
      return { data_url: found };
    },
    loadEngine: async (theme, allow) => {
      log.push(`engine ${theme} ${allow}`);
      return engine;
    },
    now: () => 1234,
  };
  return { log, services };
}

function settings(over: Partial<EnhanceSettings> = {}): EnhanceSettings {
  return { allowRemoteImages: false, theme: "light", lang: "zh", openLightbox: () => {}, isCurrent: () => true, ...over };
}

async function insert(markdown: string, allowRemoteImages = false): Promise<HTMLElement> {
  const { html } = await renderMarkdown(markdown);
  const article = document.createElement("article");
  article.append(prepareContent(html, { allowRemoteImages, baseUrl: "quex://app/index.html" }));
  document.body.append(article);
  return article;
}

describe("enhanceContent", () => {
  it("draws diagrams in order under mmd ids, then reads images, then wraps tables", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const article = await insert("```mermaid\nA\n```\n\n![p](pics/a.png)\n\n```mermaid\nB\n```\n\n| h |\n|---|\n| c |\n");
    const { log, services } = fakeServices({ assets: { "pics/a.png": "data:image/png;base64,AA" } });
    await enhanceContent(article, "/d/doc.md", settings({ theme: "dark" }), services);
    expect(log).toEqual([
      "engine dark false",
      "render mmd-1234-0 A",
      "engine dark false",
      "render mmd-1234-1 B",
      "read /d/doc.md pics/a.png",
    ]);
    expect(Array.from(article.querySelectorAll(".mermaid-block > .mermaid-svg > svg"), (s) => s.id)).toEqual(["mmd-1234-0", "mmd-1234-1"]);
    expect(article.querySelector("img")?.getAttribute("src")).toBe("data:image/png;base64,AA");
    expect(article.querySelector(".table-wrap > button.tbl-copy")?.textContent).toBe("复制表格");
  });

  it("turns a failed diagram into closed details and goes on with the next", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const article = await insert("```mermaid\nbad <b> & c\n```\n\n```mermaid\nfine\n```\n");
    const { services } = fakeServices({ failDiagram: (s) => s.startsWith("bad") });
    await enhanceContent(article, "", settings(), services);
    const details = article.querySelector("details.mermaid-error");
    expect(details?.hasAttribute("open")).toBe(false);
    expect(details?.querySelector("summary")?.textContent).toBe("⚠️ 图表渲染失败（点击查看源码）");
    expect(details?.querySelector("pre")?.textContent).toBe("bad <b> & c");
    expect(article.querySelectorAll(".mermaid-svg svg")).toHaveLength(1);
  });

  it("hands the engine no remote image while they are blocked, and the definition as written once allowed", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const styled = "graph TD\n  A\n  style A fill:#f00,background-image:url(https://t.test/b.png)";
    const labelled = 'graph TD\n  A["url(https://t.test/c.png)"]';
    const markdown = `\`\`\`mermaid\n${styled}\n\`\`\`\n\n\`\`\`mermaid\n${labelled}\n\`\`\`\n`;
    const blocked = fakeServices();
    const article = await insert(markdown);
    await enhanceContent(article, "", settings(), blocked.services);
    expect(blocked.log.filter((l) => l.startsWith("render"))).toEqual(["render mmd-1234-0 graph TD\n  A\n  style A fill:#f00,background-image:none"]);
    expect(article.querySelector("details.mermaid-error pre")?.textContent).toBe(labelled);
    const allowed = fakeServices();
    await enhanceContent(await insert(markdown, true), "", settings({ allowRemoteImages: true }), allowed.services);
    expect(allowed.log.filter((l) => l.startsWith("render"))).toEqual([`render mmd-1234-0 ${styled}`, `render mmd-1234-1 ${labelled}`]);
  });

  it("leaves empty diagrams and unknown indexes loading without asking the engine", async () => {
    const article = await insert("```mermaid\n```\n\n<div data-mermaid=\"7\">x</div><div data-mermaid=\"\">y</div><div data-mermaid=\"0x0\">z</div>\n");
    const { log, services } = fakeServices();
    await enhanceContent(article, "", settings(), services);
    expect(log).toEqual([]);
    expect(article.querySelector(".mermaid-loading")?.textContent).toBe("图表渲染中…");
  });

  it("stops touching the article once a newer insertion overtook it", async () => {
    let release!: () => void;
    const hold = new Promise<void>((r) => (release = r));
    const article = await insert("```mermaid\nA\n```\n\n```mermaid\nB\n```\n\n![p](pics/a.png)\n\n| h |\n|---|\n| c |\n");
    const { log, services } = fakeServices({ hold, assets: { "pics/a.png": "data:," } });
    let current = true;
    const run = enhanceContent(article, "/d/x.md", settings({ isCurrent: () => current }), services);
    await new Promise((r) => setTimeout(r, 0));
    current = false;
    release();
    await run;
    expect(log).toEqual(["engine light false", "render mmd-1234-0 A"]);
    expect(article.querySelector(".mermaid-svg")).toBeNull();
    expect(article.querySelector(".table-wrap")).toBeNull();
    expect(article.querySelector("img")?.hasAttribute("src")).toBe(false);
  });

  it("blocks remote images with the notice of the run's language and opens the lightbox only for local ones", async () => {
    const article = await insert("![r](https://t.test/r.png)\n\n![l](pics/l.png)\n\n![d](data:image/gif;base64,R0)\n");
    const opened: string[] = [];
    const { services } = fakeServices({ assets: { "pics/l.png": "data:image/png;base64,LL" } });
    await enhanceContent(article, "/d/x.md", settings({ lang: "en", openLightbox: (src) => opened.push(src) }), services);
    expect(article.querySelector(".asset-placeholder")?.textContent).toBe(
      "🔒 Remote images blocked by default (anti-tracking). Allow in settings.\nhttps://t.test/r.png",
    );
    for (const img of article.querySelectorAll("img")) img.click();
    expect(opened).toEqual(["data:image/png;base64,LL"]);
  });

  it("disables check boxes and arms the code copy only at the end of the run", async () => {
    const article = await insert("- [ ] a\n- [x] b\n\n```js\nlet a = 1;\n```\n");
    const { services } = fakeServices();
    await enhanceContent(article, "", settings(), services);
    expect(Array.from(article.querySelectorAll("input"), (i) => i.disabled)).toEqual([true, true]);
    const written: string[] = [];
    Object.defineProperty(navigator, "clipboard", { configurable: true, value: { writeText: async (t: string) => void written.push(t) } });
    article.querySelector<HTMLButtonElement>(".code-copy")?.click();
    expect(written).toEqual(["let a = 1;"]);
    expect(article.querySelector(".code-copy")?.textContent).toBe("已复制 ✓");
  });
});

describe("imageKind", () => {
  const cases: [string, string][] = [
    ["https://x/y.png", "remote"],
    ["HTTP:x", "remote"],
    ["data:image/png;base64,AA", "inline"],
    ["Blob:abc", "inline"],
    ["pics/a.png", "local"],
    ["//host/x.png", "local"],
    [" https://x/y.png", "local"],
    ["", "local"],
    ["ftp://x/y", "local"],
  ];
  it.each(cases)("%s is %s", (ref, kind) => {
    expect(imageKind(ref)).toBe(kind);
  });
});

describe("tableCopyText", () => {
  function table(html: string): HTMLTableElement {
    const box = document.createElement("div");
    box.innerHTML = html;
    const t = box.querySelector("table");
    if (!t) throw new Error("no table");
    return t;
  }
  const cases: [string, string, string][] = [
    ["header and one row", "<table><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>2</td></tr></table>", "a\tb\n1\t2"],
    // The HTML parser already turns "\r\n" into one line feed.
    ["breaks and tabs inside cells become spaces, ends trimmed", "<table><tr><td> x\ny\r\nz\tw\r </td></tr></table>", "x y z w"],
    ["empty table", "<table></table>", ""],
    ["empty row", "<table><tr></tr><tr><td>1</td></tr></table>", "\n1"],
    ["nested rows count as lines", "<table><tr><td>o<table><tr><td>i</td></tr></table></td></tr></table>", "oi\ni"],
  ];
  it.each(cases)("%s", (_name, html, expected) => {
    expect(tableCopyText(table(html))).toBe(expected);
  });
});

describe("the diagram engine loader", () => {
  it("initialises before every diagram with the fixed options and the theme", async () => {
    const init: unknown[] = [];
    const engine: DiagramEngine = { render: async () => ({ svg: "" }), shapeImages: async () => [] };
    const load = createDiagramEngineLoader(async () => ({ engine, initialize: (o) => init.push(o) }));
    await load("dark", false);
    await load("light", true);
    expect(init).toEqual([engineOptions("dark", false), engineOptions("light", true)]);
    expect(engineOptions("dark", false)).toMatchObject({ startOnLoad: false, securityLevel: "strict", theme: "dark" });
    expect(engineOptions("light", false)).toMatchObject({ theme: "default" });
  });

  it("loads once, and tries again after a failed load", async () => {
    let calls = 0;
    const engine: DiagramEngine = { render: async () => ({ svg: "" }), shapeImages: async () => [] };
    const load = createDiagramEngineLoader(async () => {
      calls++;
      if (calls === 1) throw new Error("chunk failed");
      return { engine, initialize: () => {} };
    });
    await expect(load("light", false)).rejects.toThrow("chunk failed");
    await expect(load("light", false)).resolves.toBe(engine);
    await load("light", false);
    expect(calls).toBe(2);
  });
});
