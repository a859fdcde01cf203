// The enhancement run with a fake engine and a fake asset reader: order, ids, failures and overtaken runs.
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderMarkdown } from "../../src/render";
import { createDiagramEngineLoader, engineOptions, type DiagramEngine } from "../../src/enhance/diagramEngine";
import { enhanceContent, type EnhanceServices, type EnhanceSettings } from "../../src/enhance/enhance";
import { tableCopyText } from "../../src/enhance/contentControls";
import {
  DIAGRAM_BATCH_MS,
  drawDiagrams,
  failureReason,
  FIRST_NEAR_MS,
  KEEP_DRAWINGS,
  REASON_MAX,
} from "../../src/enhance/drawDiagrams";
import type { RunContext } from "../../src/enhance/enhanceTypes";
import { imageKind, READS_IN_FLIGHT, resolveImages } from "../../src/enhance/resolveImages";
import { HELD_SRC_ATTR, prepareContent } from "../../src/enhance/remoteContent";
import { say, translate } from "../../src/i18n";
import type { AssetData } from "../../src/shell";

afterEach(() => {
  vi.restoreAllMocks();
});

interface Recorder {
  log: string[];
  services: EnhanceServices;
}

interface FakeOptions {
  assets?: Record<string, string>;
  failDiagram?: (source: string) => boolean;
  hold?: Promise<void>;
  /** Called as the engine starts drawing; the drawing ends once what it returns has settled. */
  onRender?: (id: string, source: string) => Promise<void> | void;
  now?: () => number;
  /** Stands for the screen: gets the diagram placeholders and tells which are near; all at once by default. */
  watchNear?: EnhanceServices["watchNear"];
}

const allNearAtOnce: EnhanceServices["watchNear"] = (targets, onChange) => {
  queueMicrotask(() => onChange([...targets], []));
  return () => {};
};

function fakeServices(options: FakeOptions = {}): Recorder {
  const log: string[] = [];
  const engine: DiagramEngine = {
    async render(id, source) {
      log.push(`render ${id} ${source}`);
      await options.onRender?.(id, source);
      await options.hold;
      if (options.failDiagram?.(source)) throw new Error(`Parse error on line 1:\n${source}\n^`);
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
    now: options.now ?? (() => 1234),
    watchNear: options.watchNear ?? allNearAtOnce,
    nextFrame: async () => {},
  };
  return { log, services };
}

function settings(over: Partial<EnhanceSettings> = {}): EnhanceSettings {
  return {
    allowRemoteImages: false,
    theme: "light",
    lang: "zh",
    folderRoot: null,
    openLightbox: () => {},
    isCurrent: () => true,
    ...over,
  };
}

// What enhanceContent hands each step, for calling a step on its own.
function runContext(services: EnhanceServices, over: Partial<EnhanceSettings> = {}, path = "/d/doc.md"): RunContext {
  const s = settings(over);
  return { ...s, ...services, path, text: (key) => translate(s.lang, key), say: (m) => say(s.lang, m) };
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
    const article = await insert(
      "```mermaid\nA\n```\n\n![p](pics/a.png)\n\n```mermaid\nB\n```\n\n| h |\n|---|\n| c |\n",
    );
    const { log, services } = fakeServices({ assets: { "pics/a.png": "data:image/png;base64,AA" } });
    await enhanceContent(article, "/d/doc.md", settings({ theme: "dark" }), services);
    expect(log).toEqual([
      "engine dark false",
      "render mmd-1234-0 A",
      "engine dark false",
      "render mmd-1234-1 B",
      "read /d/doc.md pics/a.png",
    ]);
    expect(Array.from(article.querySelectorAll(".mermaid-block > .mermaid-svg > svg"), (s) => s.id)).toEqual([
      "mmd-1234-0",
      "mmd-1234-1",
    ]);
    expect(article.querySelector("img")?.getAttribute("src")).toBe("data:image/png;base64,AA");
    expect(article.querySelector(".table-wrap > button.tbl-copy")?.textContent).toBe("复制表格");
  });

  it("turns a failed diagram into closed details saying why, and goes on with the next", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const article = await insert("```mermaid\nbad <b> & c\n```\n\n```mermaid\nfine\n```\n");
    const { services } = fakeServices({ failDiagram: (s) => s.startsWith("bad") });
    await enhanceContent(article, "", settings(), services);
    const details = article.querySelector("details.mermaid-error");
    expect(details?.hasAttribute("open")).toBe(false);
    expect(details?.querySelector("summary")?.firstChild?.textContent).toBe("⚠️ 图表渲染失败（点击查看源码）");
    // The engine's first line, as text.
    expect(details?.querySelector("summary > .mermaid-reason")?.textContent).toBe("Parse error on line 1:");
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
    expect(blocked.log.filter((l) => l.startsWith("render"))).toEqual([
      "render mmd-1234-0 graph TD\n  A\n  style A fill:#f00,background-image:none",
    ]);
    expect(article.querySelector("details.mermaid-error pre")?.textContent).toBe(labelled);
    const allowed = fakeServices();
    await enhanceContent(await insert(markdown, true), "", settings({ allowRemoteImages: true }), allowed.services);
    expect(allowed.log.filter((l) => l.startsWith("render"))).toEqual([
      `render mmd-1234-0 ${styled}`,
      `render mmd-1234-1 ${labelled}`,
    ]);
  });

  it("leaves empty diagrams and unknown indexes loading without asking the engine", async () => {
    const article = await insert(
      '```mermaid\n```\n\n<div data-mermaid="7">x</div><div data-mermaid="">y</div><div data-mermaid="0x0">z</div>\n',
    );
    const { log, services } = fakeServices();
    await enhanceContent(article, "", settings(), services);
    expect(log).toEqual([]);
    expect(article.querySelector(".mermaid-loading")?.textContent).toBe("图表渲染中…");
  });

  it("stops touching the article once a newer insertion overtook it", async () => {
    let release!: () => void;
    const hold = new Promise<void>((r) => (release = r));
    const article = await insert(
      "```mermaid\nA\n```\n\n```mermaid\nB\n```\n\n![p](pics/a.png)\n\n| h |\n|---|\n| c |\n",
    );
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
    await enhanceContent(
      article,
      "/d/x.md",
      settings({ lang: "en", openLightbox: (src) => opened.push(src) }),
      services,
    );
    expect(article.querySelector(".asset-placeholder")?.textContent).toBe(
      "🔒 Remote image not loaded, to keep your reading private. Click to load this one, or turn on “🖼️ Remote images” in the top bar to load them all.\nr: https://t.test/r.png",
    );
    for (const img of article.querySelectorAll("img")) img.click();
    expect(opened).toEqual(["data:image/png;base64,LL"]);
  });

  it("puts the placeholder saying why in place of an inline image past the limits, and shows the small ones", async () => {
    let bomb = "<rect id='l0'/>";
    for (let l = 1; l < 6; l++) bomb += `<g id='l${l}'>${`<use href='#l${l - 1}'/>`.repeat(10)}</g>`;
    const refused = `data:image/svg+xml;base64,${btoa(`<svg xmlns='http://www.w3.org/2000/svg'>${bomb}</svg>`)}`;
    const small = `data:image/svg+xml,${encodeURIComponent("<svg xmlns='http://www.w3.org/2000/svg'><rect/></svg>")}`;
    const article = await insert(
      `![b](${refused})\n\n![s](${small})\n\n<img src="data:image/png;base64,iVBO*">\n\n![d](data:image/gif;base64,R0)\n`,
    );
    const { log, services } = fakeServices();
    await enhanceContent(article, "/d/x.md", settings({ lang: "en" }), services);
    expect(log).toEqual([]);
    expect(Array.from(article.querySelectorAll(".asset-placeholder"), (p) => p.textContent)).toEqual([
      `🖼️ Image too large to show: ${refused.slice(0, 48)}…`,
      "🖼️ Image missing: data:image/png;base64,iVBO*",
    ]);
    expect(Array.from(article.querySelectorAll("img"), (i) => i.getAttribute("src"))).toEqual([
      small,
      "data:image/gif;base64,R0",
    ]);
  });

  it("disables check boxes and arms the code copy only at the end of the run", async () => {
    const article = await insert("- [ ] a\n- [x] b\n\n```js\nlet a = 1;\n```\n");
    const { services } = fakeServices();
    await enhanceContent(article, "", settings(), services);
    expect(Array.from(article.querySelectorAll("input"), (i) => i.disabled)).toEqual([true, true]);
    const written: string[] = [];
    Object.defineProperty(navigator, "clipboard", {
      configurable: true,
      value: { writeText: async (t: string) => void written.push(t) },
    });
    article.querySelector<HTMLButtonElement>(".code-copy")?.click();
    expect(written).toEqual(["let a = 1;"]);
    expect(article.querySelector(".code-copy")?.textContent).toBe("已复制 ✓");
  });
});

describe("drawDiagrams", () => {
  const SOURCES = ["A", "bad B", "C", "D", "bad E"];
  const MARKDOWN = SOURCES.map((source) => `\`\`\`mermaid\n${source}\n\`\`\`\n`).join("\n");

  // A clock advancing `step` ms at every reading: the run reads it as each drawing starts and,
  // for the first of a batch, as it ends.
  function steppingClock(step: number): () => number {
    let t = 0;
    return () => (t += step);
  }

  // A clock giving `readings` in turn, then the last one.
  function scriptedClock(readings: number[]): () => number {
    let i = 0;
    return () => readings[Math.min(i++, readings.length - 1)];
  }

  // The drawn and failed blocks the article holds.
  const shown = (article: HTMLElement) =>
    article.querySelectorAll(".mermaid-block > .mermaid-svg, .mermaid-block > details.mermaid-error").length;

  // [case, the run's clock, blocks in the article as each drawing starts]
  const cases: [string, () => () => number, number[]][] = [
    ["quick drawings all go in together at the end", () => steppingClock(0), [0, 0, 0, 0, 0]],
    ["a batch goes in before the next drawing once it has waited a second", () => steppingClock(400), [0, 0, 0, 3, 3]],
    [
      "each drawing as slow as a batch's wait goes in before the next starts",
      () => steppingClock(DIAGRAM_BATCH_MS),
      [0, 1, 2, 3, 4],
    ],
    // Drawing 0 ends at 1500 (the engine loading); the rest take 50 ms each.
    [
      "a slow first drawing does not close its batch: the wait counts from its end",
      () => scriptedClock([0, 1500, 1500, 1550, 1600, 1650]),
      [0, 0, 0, 0, 0],
    ],
    // After a batch went in, the next drawing waits 1200 ms for the page's layout.
    [
      "the drawing that waits for the page's layout after a batch does not close the next one",
      () => scriptedClock([0, 10, 1020, 2220, 2230, 2240]),
      [0, 1, 1, 1, 1],
    ],
  ];
  it.each(cases)("%s, leaving the article unchanged while the engine draws", async (_name, clock, expected) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const article = await insert(MARKDOWN);
    let dirty = false;
    const observer = new MutationObserver(() => (dirty = true));
    observer.observe(article, { subtree: true, childList: true, attributes: true, characterData: true });
    const changedSince = () => {
      const changed = observer.takeRecords().length > 0 || dirty;
      dirty = false;
      return changed;
    };
    const seen: number[] = [];
    const changedBefore: boolean[] = [];
    const changedWhile: boolean[] = [];
    const { log, services } = fakeServices({
      now: clock(),
      failDiagram: (source) => source.startsWith("bad"),
      onRender: async () => {
        seen.push(shown(article));
        changedBefore.push(changedSince());
        // The engine's work spans turns of the event loop, as the real one's does.
        await new Promise((r) => setTimeout(r, 0));
        changedWhile.push(changedSince());
      },
    });
    expect(await drawDiagrams(article, runContext(services))).toBe(true);
    observer.disconnect();
    expect(seen).toEqual(expected);
    expect(changedWhile).toEqual(SOURCES.map(() => false));
    // Between drawings, the article changes only where a batch went in.
    expect(changedBefore).toEqual(expected.map((n, i) => n !== (expected[i - 1] ?? 0)));
    const renders = log.filter((l) => l.startsWith("render"));
    expect(renders.map((l) => l.split(" ").slice(2).join(" "))).toEqual(SOURCES);
    // Document order, with the ids the engine was given.
    const blocks = Array.from(article.querySelectorAll(".mermaid-block"), (b) => b.firstElementChild);
    const described = blocks.map((b) =>
      b?.matches(".mermaid-svg")
        ? `svg ${b.querySelector("svg")?.id}`
        : `failed ${b?.querySelector("pre")?.textContent}`,
    );
    expect(described).toEqual(
      renders.map((l, i) => (SOURCES[i].startsWith("bad") ? `failed ${SOURCES[i]}` : `svg ${l.split(" ")[1]}`)),
    );
    expect(Array.from(article.querySelectorAll("details.mermaid-error > summary"), (x) => x.textContent)).toEqual([
      "⚠️ 图表渲染失败（点击查看源码）Parse error on line 1:",
      "⚠️ 图表渲染失败（点击查看源码）Parse error on line 1:",
    ]);
    expect(article.querySelector(".mermaid-loading")).toBeNull();
  });

  // [case, ms between the starts of drawings, the drawing during which the run is overtaken, blocks left in the article]
  const overtaken: [string, number, number, number][] = [
    ["in the middle of the only batch", 0, 3, 0],
    ["while the last diagram is drawn", 0, 5, 0],
    ["after an earlier batch went in", 400, 5, 3],
  ];
  it.each(overtaken)(
    "puts nothing more in once overtaken %s, and resolves false",
    async (_name, step, staleAt, left) => {
      vi.spyOn(console, "warn").mockImplementation(() => {});
      const article = await insert(MARKDOWN);
      let current = true;
      let drawings = 0;
      const { log, services } = fakeServices({
        now: steppingClock(step),
        failDiagram: (source) => source.startsWith("bad"),
        onRender: () => {
          if (++drawings === staleAt) current = false;
        },
      });
      expect(await drawDiagrams(article, runContext(services, { isCurrent: () => current }))).toBe(false);
      expect(log.filter((l) => l.startsWith("render"))).toHaveLength(staleAt);
      expect(shown(article)).toBe(left);
      expect(article.querySelectorAll(".mermaid-loading")).toHaveLength(SOURCES.length - left);
    },
  );
});

describe("drawDiagrams: the box of a diagram drawn before", () => {
  it("keeps the height it was drawn at, in the same look, until it is drawn again", async () => {
    const markdown = "```mermaid\nheights A\n```\n\n```mermaid\nheights B\n```\n";
    const draw = async (theme: "light" | "dark") => {
      const article = await insert(markdown);
      const { services } = fakeServices();
      const run = drawDiagrams(article, runContext(services, { theme }));
      const before = Array.from(article.querySelectorAll<HTMLElement>(".mermaid-block"), (el) => el.style.minHeight);
      await run;
      // Drawn A is 240 px high, B 90 px; jsdom lays nothing out.
      for (const el of article.querySelectorAll<HTMLElement>(".mermaid-block")) {
        el.getBoundingClientRect = () =>
          DOMRect.fromRect({ width: 600, height: el.textContent?.includes("heights A") ? 240 : 90 });
      }
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const after = Array.from(article.querySelectorAll<HTMLElement>(".mermaid-block"), (el) => el.style.minHeight);
      article.remove();
      return { before, after };
    };
    expect(await draw("light")).toEqual({ before: ["", ""], after: ["", ""] });
    expect(await draw("light")).toEqual({ before: ["240px", "90px"], after: ["", ""] });
    expect((await draw("dark")).before).toEqual(["", ""]);
  });
});

describe("drawDiagrams near the screen", () => {
  const MARKDOWN = ["A", "B", "C", "D", "E"].map((source) => `\`\`\`mermaid\n${source}\n\`\`\`\n`).join("\n");

  // A screen the test moves: the run's placeholders, the report of what is near, and whether the run stopped watching.
  function testScreen() {
    const screen = { targets: [] as Element[], report: (_near: Element[], _far: Element[]) => {}, stopped: false };
    const watchNear: EnhanceServices["watchNear"] = (targets, onChange) => {
      screen.targets = [...targets];
      screen.report = onChange;
      return () => (screen.stopped = true);
    };
    return { screen, watchNear };
  }

  // Places each placeholder `tops[i]` px below the top of the window (50 px tall).
  function place(targets: Element[], tops: number[]): void {
    targets.forEach((el, i) =>
      Object.defineProperty(el, "getBoundingClientRect", { value: () => ({ top: tops[i], bottom: tops[i] + 50 }) }),
    );
  }

  const drawnSources = (log: string[]) => log.filter((l) => l.startsWith("render")).map((l) => l.split(" ")[2]);
  const states = (article: HTMLElement) =>
    Array.from(article.querySelectorAll(".mermaid-block"), (b) =>
      b.querySelector(".mermaid-svg") ? "drawn" : "loading",
    );

  it("draws those near the screen, the nearest first, before resolving; the others as they come near, until the content is replaced", async () => {
    const article = await insert(MARKDOWN);
    const { screen, watchNear } = testScreen();
    const { log, services } = fakeServices({ watchNear });
    let current = true;
    const run = drawDiagrams(article, runContext(services, { isCurrent: () => current }));
    const [a, b, c, d, e] = screen.targets;
    // A far above, B on the screen, C just below it.
    place(screen.targets, [-3000, 100, window.innerHeight + 100, 9000, 12000]);
    screen.report([a, b, c], [d, e]);
    expect(await run).toBe(true);
    expect(drawnSources(log)).toEqual(["B", "C", "A"]);
    expect(states(article)).toEqual(["drawn", "drawn", "drawn", "loading", "loading"]);
    screen.report([e], [a]);
    await vi.waitFor(() => expect(states(article)[4]).toBe("drawn"));
    expect(drawnSources(log)).toEqual(["B", "C", "A", "E"]);
    // New search marks advance the insertion count; the placeholders are still those of the run.
    current = false;
    screen.report([d], []);
    await vi.waitFor(() => expect(states(article)[3]).toBe("drawn"));
    article.replaceChildren(...(await insert(MARKDOWN)).childNodes);
    screen.report([a], []);
    await new Promise((r) => setTimeout(r, 0));
    expect(drawnSources(log)).toEqual(["B", "C", "A", "E", "D"]);
    expect(screen.stopped).toBe(true);
  });

  it("forgets a diagram that went away before its turn", async () => {
    const article = await insert(MARKDOWN);
    const { screen, watchNear } = testScreen();
    const { log, services } = fakeServices({
      watchNear,
      // The first drawing goes in and pushes the rest away from the screen.
      onRender: () => screen.report([], screen.targets.slice(1)),
    });
    const run = drawDiagrams(article, runContext(services));
    screen.report(screen.targets, []);
    expect(await run).toBe(true);
    expect(drawnSources(log)).toEqual(["A"]);
  });

  it(`keeps ${KEEP_DRAWINGS} drawings at most: the farthest give theirs up, keeping their height, and are drawn again when near`, async () => {
    const count = KEEP_DRAWINGS + 2;
    const article = await insert(Array.from({ length: count }, (_, i) => `\`\`\`mermaid\nS${i}\n\`\`\`\n`).join("\n"));
    const { screen, watchNear } = testScreen();
    const { log, services } = fakeServices({ watchNear });
    const run = drawDiagrams(article, runContext(services));
    const t = screen.targets;
    screen.report(t.slice(0, KEEP_DRAWINGS), t.slice(KEEP_DRAWINGS));
    expect(await run).toBe(true);
    for (const box of article.querySelectorAll(".mermaid-svg"))
      Object.defineProperty(box, "getBoundingClientRect", { value: () => ({ height: 120 }) });
    // The first three scroll away upwards (S1 the farthest, then S2), the last two come near.
    place(
      t,
      t.map((_, i) => [-3000, -9000, -6000][i] ?? 100),
    );
    screen.report(t.slice(KEEP_DRAWINGS), t.slice(0, 3));
    await vi.waitFor(() =>
      expect(states(article)).toEqual(["drawn", "loading", "loading", ...t.slice(3).map(() => "drawn")]),
    );
    const kept = article.querySelector<HTMLElement>(".mermaid-block:nth-child(2) > .mermaid-loading");
    expect([kept?.textContent, kept?.style.height]).toEqual(["图表渲染中…", "120px"]);
    screen.report([t[1]], []);
    await vi.waitFor(() => expect(states(article).slice(0, 2)).toEqual(["loading", "drawn"]));
    expect(drawnSources(log).slice(count)).toEqual(["S1"]);
  });

  it("resolves with nothing drawn when no word on what is near comes in time", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    try {
      const article = await insert(MARKDOWN);
      const { log, services } = fakeServices({ watchNear: () => () => {} });
      const run = drawDiagrams(article, runContext(services));
      await vi.advanceTimersByTimeAsync(FIRST_NEAR_MS);
      expect(await run).toBe(true);
      expect(log).toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("resolveImages", () => {
  // A host whose reads end only when the test settles them, counting how many are in flight.
  function heldHost(assets: Record<string, string>) {
    const pending: { ref: string; settle(): void }[] = [];
    const started: string[] = [];
    let inFlight = 0;
    let most = 0;
    const readAsset = (_mdPath: string, ref: string) =>
      new Promise<AssetData>((resolve, reject) => {
        started.push(ref);
        most = Math.max(most, ++inFlight);
        pending.push({
          ref,
          settle: () => {
            inFlight--;
            const found = assets[ref];
            if (found === undefined) reject("资源不存在");
            else resolve({ data_url: found });
          },
        });
      });
    return { readAsset, pending, started, most: () => most };
  }

  const turn = () => new Promise((r) => setTimeout(r, 0));

  // Twenty local images (every third one missing) between a remote and an inline one.
  const COUNT = 20;
  const refs = Array.from({ length: COUNT }, (_, i) => `pics/p${i}.png`);
  const assets = Object.fromEntries(
    refs.flatMap((ref, i) => (i % 3 === 0 ? [] : [[ref, `data:image/png;base64,P${i}`]])),
  );
  const MARKDOWN = [
    "![r](https://t.test/r.png)",
    "![d](data:image/gif;base64,R0)",
    ...refs.map((ref, i) => `![p${i}](${ref})`),
  ].join("\n\n");

  it("says why an image the host refused for its size is not shown, and calls the rest missing", async () => {
    const refusals: Record<string, string> = {
      "big.png": "图片文件过大: big.png",
      "wide.png": "图片尺寸过大: wide.png",
      "bomb.svg": "SVG 图片过于复杂: bomb.svg",
      "gone.png": "资源不存在: gone.png",
      "odd.png": "图片过大",
    };
    const article = await insert(
      Object.keys(refusals)
        .map((ref) => `![x](${ref})`)
        .join("\n\n"),
    );
    const { services } = fakeServices();
    const readAsset = async (_mdPath: string, ref: string): Promise<AssetData> => {
      throw refusals[ref];
    };
    await resolveImages(article, runContext({ ...services, readAsset }, { lang: "en" }));
    const missing = (ref: string) => `🖼️ Image missing: ${ref}\nTry putting images next to the document`;
    expect(Array.from(article.querySelectorAll(".asset-placeholder"), (el) => el.textContent)).toEqual([
      "🖼️ Image too large to show: big.png",
      "🖼️ Image too large to show: wide.png",
      "🖼️ Image too large to show: bomb.svg",
      missing("gone.png"),
      missing("odd.png"),
    ]);
  });

  it(`reads local images with ${READS_IN_FLIGHT} in flight and gives each image its own result`, async () => {
    const article = await insert(MARKDOWN);
    const host = heldHost(assets);
    const opened: string[] = [];
    const { services } = fakeServices();
    const ctx = runContext({ ...services, readAsset: host.readAsset }, { openLightbox: (src) => opened.push(src) });
    let done = false;
    const run = resolveImages(article, ctx).then((r) => ((done = true), r));
    // The newest read ends first, so the results come back out of document order.
    while (!done) {
      await turn();
      host.pending.pop()?.settle();
    }
    expect(await run).toBe(true);
    expect(host.most()).toBe(READS_IN_FLIGHT);
    expect(host.started).toEqual(refs);
    const shownAs = Array.from(article.querySelectorAll("img, .asset-placeholder"), (el) =>
      el instanceof HTMLImageElement
        ? `img ${el.getAttribute("src")} lazy:${el.loading === "lazy"} held:${el.hasAttribute(HELD_SRC_ATTR)}`
        : `placeholder ${el.textContent}`,
    );
    expect(shownAs).toEqual([
      "placeholder 🔒 为保护隐私，未加载远程图片。点击加载这一张，或在顶栏打开“🖼️ 远程图片”加载全部。\nr: https://t.test/r.png",
      "img data:image/gif;base64,R0 lazy:false held:false",
      ...refs.map((ref, i) =>
        i % 3 === 0
          ? `placeholder 🖼️ 图片缺失: ${ref}\n可尝试将图片放回文档同目录`
          : `img data:image/png;base64,P${i} lazy:true held:false`,
      ),
    ]);
    for (const img of article.querySelectorAll("img")) img.click();
    expect(opened).toEqual(refs.flatMap((_, i) => (i % 3 === 0 ? [] : [`data:image/png;base64,P${i}`])));
  });

  it("reads one after another when fewer images than the bound are left, and at all only for local ones", async () => {
    const article = await insert("![a](a.png)\n\n![r](https://t.test/r.png)\n\n![b](b.png)\n");
    const host = heldHost({ "a.png": "data:,a", "b.png": "data:,b" });
    const { services } = fakeServices();
    const run = resolveImages(article, runContext({ ...services, readAsset: host.readAsset }));
    await turn();
    expect(host.pending.map((p) => p.ref)).toEqual(["a.png", "b.png"]);
    for (const p of host.pending.splice(0)) p.settle();
    expect(await run).toBe(true);
    expect(Array.from(article.querySelectorAll("img"), (i) => i.getAttribute("src"))).toEqual(["data:,a", "data:,b"]);
  });

  it("reads a picture shown many times once, and shows it, or its placeholder, every time", async () => {
    const article = await insert(
      ["fig.png", "gone.png", "fig.png", "other.png", "fig.png", "gone.png"].map((ref) => `![x](${ref})`).join("\n\n"),
    );
    const host = heldHost({ "fig.png": "data:,f", "other.png": "data:,o" });
    const { services } = fakeServices();
    const run = resolveImages(article, runContext({ ...services, readAsset: host.readAsset }, { lang: "en" }));
    while (host.pending.length > 0 || host.started.length < 3) {
      await turn();
      for (const p of host.pending.splice(0)) p.settle();
    }
    expect(await run).toBe(true);
    expect(host.started).toEqual(["fig.png", "gone.png", "other.png"]);
    expect(
      Array.from(
        article.querySelectorAll("img, .asset-placeholder"),
        (el) => el.getAttribute("src") ?? el.textContent?.split(":")[0],
      ),
    ).toEqual(["data:,f", "🖼️ Image missing", "data:,f", "data:,o", "data:,f", "🖼️ Image missing"]);
  });

  it("touches no image once overtaken, starts no further read and resolves false", async () => {
    const article = await insert(refs.map((ref) => `![x](${ref})`).join("\n\n"));
    const host = heldHost(assets);
    let current = true;
    const { services } = fakeServices();
    const run = resolveImages(
      article,
      runContext({ ...services, readAsset: host.readAsset }, { isCurrent: () => current }),
    );
    // Three reads end while current (each starting the next), then the run is overtaken.
    for (let i = 0; i < 3; i++) {
      await turn();
      host.pending.shift()?.settle();
    }
    await turn();
    current = false;
    while (host.pending.length > 0) {
      host.pending.shift()?.settle();
      await turn();
    }
    expect(await run).toBe(false);
    expect(host.started).toEqual(refs.slice(0, READS_IN_FLIGHT + 3));
    // Only the first three were handled: p0 missing, p1 and p2 read.
    const placeholders = Array.from(
      article.querySelectorAll(".asset-placeholder"),
      (p) => p.textContent?.split("\n")[0],
    );
    expect(placeholders).toEqual(["🖼️ 图片缺失: pics/p0.png"]);
    const imgs = Array.from(article.querySelectorAll("img"));
    expect(imgs.slice(0, 2).map((i) => i.getAttribute("src"))).toEqual([
      "data:image/png;base64,P1",
      "data:image/png;base64,P2",
    ]);
    expect(imgs.slice(2).every((i) => !i.hasAttribute("src") && i.hasAttribute(HELD_SRC_ATTR))).toBe(true);
    expect(imgs).toHaveLength(COUNT - 1);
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
    [
      "breaks and tabs inside cells become spaces, ends trimmed",
      "<table><tr><td> x\ny\r\nz\tw\r </td></tr></table>",
      "x y z w",
    ],
    ["empty table", "<table></table>", ""],
    ["empty row", "<table><tr></tr><tr><td>1</td></tr></table>", "\n1"],
    ["nested rows count as lines", "<table><tr><td>o<table><tr><td>i</td></tr></table></td></tr></table>", "oi\ni"],
  ];
  it.each(cases)("%s", (_name, html, expected) => {
    expect(tableCopyText(table(html))).toBe(expected);
  });
});

describe("the diagram engine loader", () => {
  it("sets the engine up before every drawing with the fixed options and the theme, one drawing at a time", async () => {
    const log: string[] = [];
    let theme: unknown = null;
    const engine: DiagramEngine = {
      render: async (id) => {
        log.push(`start ${id} ${String(theme)}`);
        await new Promise((r) => setTimeout(r, 0));
        log.push(`end ${id} ${String(theme)}`);
        return { svg: "" };
      },
      shapeImages: async () => [],
    };
    const init: unknown[] = [];
    const load = createDiagramEngineLoader(async () => ({
      engine,
      initialize: (o) => (init.push(o), (theme = o.theme)),
    }));
    const [dark, light] = [await load("dark", false), await load("light", true)];
    // The screen and an export, drawing at once in two looks.
    await Promise.all([dark.render("a", "A"), light.render("b", "B"), dark.render("c", "C")]);
    expect(log).toEqual([
      "start a dark",
      "end a dark",
      "start b default",
      "end b default",
      "start c dark",
      "end c dark",
    ]);
    expect(init).toEqual([engineOptions("dark", false), engineOptions("light", true), engineOptions("dark", false)]);
    expect(engineOptions("dark", false)).toMatchObject({ startOnLoad: false, securityLevel: "strict", theme: "dark" });
    expect(engineOptions("light", false)).toMatchObject({ theme: "default" });
  });

  it("goes on drawing after a drawing that failed", async () => {
    const engine: DiagramEngine = {
      render: async (_id, source) => {
        if (source === "bad") throw new Error("Parse error");
        return { svg: source };
      },
      shapeImages: async () => [],
    };
    const drawer = await createDiagramEngineLoader(async () => ({ engine, initialize: () => {} }))("light", false);
    const [bad, good] = await Promise.allSettled([drawer.render("a", "bad"), drawer.render("b", "fine")]);
    expect(bad.status).toBe("rejected");
    expect(good).toEqual({ status: "fulfilled", value: { svg: "fine" } });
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
    await expect(load("light", false)).resolves.toBeDefined();
    await load("light", false);
    expect(calls).toBe(2);
  });
});

describe("failureReason", () => {
  it("is the first line with text of the message, cut at 300 characters", () => {
    const cases: [unknown, string][] = [
      [new Error("Parse error on line 2:\n...A --> \n-----^"), "Parse error on line 2:"],
      [new Error("\n\n  Lexical error  \r\nmore"), "Lexical error"],
      [new Error("x".repeat(400)), "x".repeat(REASON_MAX)],
      ["not an error", "not an error"],
      ["Error: Parse error on line 3:\n---^", "Parse error on line 3:"],
      [new Error(""), ""],
    ];
    for (const [error, reason] of cases) expect(failureReason(error)).toBe(reason);
  });
});
