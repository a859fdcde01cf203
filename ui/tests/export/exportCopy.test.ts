// The clean light copy of the live article: diagrams, images, controls, marks and viewer attributes.
import { describe, expect, it } from "vitest";
import { exportCopy, type ExportCopyOptions } from "../../src/export/exportCopy";

const PNG = "data:image/png;base64,AA";
// A PNG header claiming 60000 × 60000 pixels.
const HUGE_PNG = `data:image/png;base64,${btoa("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x06\0\0\0")}`;

// A live article as the enhancement leaves it, with a search run over it.
function liveArticle(): HTMLElement {
  const article = document.createElement("article");
  article.id = "qx-content";
  article.className = "qx-content";
  article.style.fontSize = "120%";
  article.setAttribute("data-insertion", "3");
  article.innerHTML = [
    '<h1 id="t">Title <mark class="hit">x</mark>y</h1>',
    '<div class="code-block"><div class="code-header"><span>js</span><button class="code-copy" type="button">复制</button></div><pre><code>let <mark class="hit">x</mark> = 1;</code></pre></div>',
    '<div class="table-wrap"><button class="tbl-copy no-print">复制表格</button><table><tbody><tr><td>1</td></tr></tbody></table></div>',
    '<div class="table-wrap table-parts"><button class="tbl-copy no-print">复制表格</button>' +
      '<table style="table-layout: fixed; width: 3em;"><thead><tr><th>h</th></tr></thead><tbody><tr><td>a</td></tr></tbody></table>' +
      '<div class="table-part-box" style="width: 3em;"><table class="table-part" style="table-layout: fixed; width: 3em;"><tbody><tr><td>b</td></tr></tbody></table></div></div>',
    '<div class="mermaid-block" data-mermaid="0" data-src="graph TD; drawn"><div class="mermaid-svg"><svg id="screen-0"><g class="dark"></g></svg></div></div>',
    '<div class="mermaid-block" data-mermaid="1" data-src="graph TD; broken"><details class="mermaid-error"><summary>⚠️</summary><pre>graph TD; broken</pre></details></div>',
    '<div class="mermaid-block" data-mermaid="2" data-src="graph TD; pending"><div class="mermaid-loading">图表渲染中…</div></div>',
    '<div class="mermaid-block" data-mermaid="3" data-src=""><div class="mermaid-loading">图表渲染中…</div></div>',
    `<p><img alt="local" src="${PNG}" loading="lazy"></p>`,
    '<p><img alt="remote" data-qx-src="https://example.org/r.png"></p>',
    '<p><img alt="unread" data-qx-src="pics/u.png"></p>',
    `<p><img alt="huge" data-qx-src="${HUGE_PNG}"></p>`,
    '<p data-theme="dark"><input type="checkbox" disabled=""> task</p>',
  ].join("");
  return article;
}

interface Drawn {
  sources: string[];
  ids: string[];
  remote: boolean[];
}

function options(
  theme: "light" | "dark",
  allowRemoteImages: boolean,
  drawn: Drawn,
  fails: string[] = [],
): ExportCopyOptions {
  return {
    theme,
    allowRemoteImages,
    lang: "en",
    drawLight: async (source, id, allow) => {
      drawn.sources.push(source);
      drawn.ids.push(id);
      drawn.remote.push(allow);
      if (fails.includes(source)) throw new Error("does not parse");
      const t = document.createElement("template");
      t.innerHTML = `<svg id="${id}"><g class="light">${source}</g></svg>`;
      return t.content;
    },
  };
}

// What the copy shows of each diagram block: its drawing's class, its failure source, or its loading line.
function diagramFacts(copy: HTMLElement): string[] {
  return Array.from(copy.querySelectorAll(".mermaid-block"), (b) => {
    const g = b.querySelector(":scope > .mermaid-svg > svg > g");
    if (g) return `${g.getAttribute("class")}: ${g.textContent}`;
    const failed = b.querySelector(":scope > details.mermaid-error > pre");
    if (failed) return `failed: ${failed.textContent}`;
    return `loading: ${b.textContent}`;
  });
}

describe("exportCopy", () => {
  // [theme, remote images allowed, diagrams in the copy, sources drawn for it]
  const CASES: ["light" | "dark", boolean, string[], string[]][] = [
    [
      "light",
      false,
      ["dark: ", "failed: graph TD; broken", "light: graph TD; pending", "loading: 图表渲染中…"],
      ["graph TD; pending"],
    ],
    [
      "dark",
      true,
      ["light: graph TD; drawn", "failed: graph TD; broken", "light: graph TD; pending", "loading: 图表渲染中…"],
      ["graph TD; drawn", "graph TD; pending"],
    ],
  ];
  for (const [theme, allow, diagrams, drawnSources] of CASES) {
    it(`${theme} theme, remote images ${allow ? "allowed" : "blocked"}: draws light what the screen did not, keeps failures`, async () => {
      const drawn: Drawn = { sources: [], ids: [], remote: [] };
      const copy = await exportCopy(liveArticle(), options(theme, allow, drawn));
      expect(diagramFacts(copy)).toEqual(diagrams);
      expect(drawn.sources).toEqual(drawnSources);
      expect(drawn.remote.every((r) => r === allow)).toBe(true);
      expect(new Set(drawn.ids).size).toBe(drawn.ids.length);
    });
  }

  it("shows the failure block when the light drawing fails", async () => {
    const drawn: Drawn = { sources: [], ids: [], remote: [] };
    const copy = await exportCopy(liveArticle(), options("dark", false, drawn, ["graph TD; drawn"]));
    expect(diagramFacts(copy).slice(0, 2)).toEqual(["failed: graph TD; drawn", "failed: graph TD; broken"]);
  });

  // [remote images allowed, what each image of the copy is]
  const IMAGES: [boolean, string[]][] = [
    [false, [`img ${PNG}`, "placeholder 🔒", "img pics/u.png", "placeholder 🖼"]],
    [true, [`img ${PNG}`, "img https://example.org/r.png", "img pics/u.png", "placeholder 🖼"]],
  ];
  for (const [allow, images] of IMAGES) {
    it(`settles images the enhancement had not reached, remote images ${allow ? "allowed" : "blocked"}`, async () => {
      const copy = await exportCopy(liveArticle(), options("light", allow, { sources: [], ids: [], remote: [] }));
      const facts = Array.from(copy.querySelectorAll("img, .asset-placeholder"), (el) =>
        el.localName === "img" ? `img ${el.getAttribute("src")}` : `placeholder ${(el.textContent ?? "").slice(0, 2)}`,
      );
      expect(facts).toEqual(images);
      if (!allow) expect(copy.querySelector(".asset-placeholder")?.textContent).toContain("https://example.org/r.png");
      // An inline image past the limits is not embedded: its placeholder says why.
      expect(Array.from(copy.querySelectorAll(".asset-placeholder")).at(-1)?.textContent).toBe(
        `🖼️ Image too large to show: ${HUGE_PNG.slice(0, 48)}…`,
      );
      expect(copy.innerHTML).not.toContain(HUGE_PNG);
    });
  }

  it("copies a long article's chunks as the plain article they make up", async () => {
    const plain = liveArticle();
    const chunked = liveArticle();
    const blocks = Array.from(chunked.childNodes);
    for (const run of [blocks.slice(0, 5), blocks.slice(5)]) {
      const chunk = document.createElement("div");
      chunk.className = "qx-chunk";
      chunk.style.setProperty("contain-intrinsic-block-size", "auto 500px");
      run[0]!.before(chunk);
      chunk.append(...run);
    }
    const copies = [plain, chunked].map((a) =>
      exportCopy(a, options("light", false, { sources: [], ids: [], remote: [] })),
    );
    const [fromPlain, fromChunked] = await Promise.all(copies);
    // Diagrams drawn for an export get ids of their own each time.
    const html = (copy: HTMLElement) => copy.innerHTML.replace(/ id="mmd-export-[^"]*"/g, "");
    expect(html(fromChunked)).toBe(html(fromPlain));
  });

  it("leaves out controls, search marks and viewer attributes, and keeps the content", async () => {
    const live = liveArticle();
    const before = live.outerHTML;
    const copy = await exportCopy(live, options("dark", false, { sources: [], ids: [], remote: [] }));
    expect(live.outerHTML).toBe(before);
    expect(copy.outerHTML.startsWith('<article class="qx-content">')).toBe(true);
    expect(copy.querySelectorAll(".code-copy, .tbl-copy, button, mark")).toHaveLength(0);
    for (const attr of [
      "data-qx-src",
      "data-mermaid",
      "data-src",
      "data-theme",
      "loading",
      "data-insertion",
      "style",
    ]) {
      expect(copy.querySelectorAll(`[${attr}]`).length, attr).toBe(0);
    }
    // Marks give their text back in one piece.
    const h1 = copy.querySelector("h1");
    expect([h1?.childNodes.length, h1?.textContent]).toEqual([1, "Title xy"]);
    expect(copy.querySelector("code")?.textContent).toBe("let x = 1;");
    expect(copy.querySelector(".table-wrap > table td")?.textContent).toBe("1");
    // A table shown in parts is one table.
    expect(Array.from(copy.querySelectorAll("table"), (t) => t.textContent)).toEqual(["1", "hab"]);
    expect(copy.querySelector("input[type=checkbox]")?.hasAttribute("disabled")).toBe(true);
    expect(copy.querySelector("h1")?.id).toBe("t");
  });

  it("words the footnotes' heading in the interface language, whatever the article held", async () => {
    for (const [lang, heading] of [
      ["zh", "脚注"],
      ["en", "Footnotes"],
    ]) {
      const live = document.createElement("article");
      live.innerHTML =
        '<section class="footnotes" data-footnotes><h2 id="footnote-label">Footnotes</h2><ol><li id="fn-1">n</li></ol></section>';
      const copy = await exportCopy(live, { ...options("light", false, { sources: [], ids: [], remote: [] }), lang });
      expect(copy.querySelector("#footnote-label")?.textContent, lang).toBe(heading);
    }
  });

  it("lives in an inert document of its own", async () => {
    const copy = await exportCopy(liveArticle(), options("light", false, { sources: [], ids: [], remote: [] }));
    expect(copy.ownerDocument).not.toBe(document);
    expect(copy.isConnected).toBe(false);
  });
});
