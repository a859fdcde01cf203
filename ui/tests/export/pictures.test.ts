// Picture helpers: what a capture targets, diagram and image sizes, data URLs and image formats.
import { describe, expect, it } from "vitest";
import { captureTarget, stackBoxes, svgCaptureSize } from "../../src/export/word/capture";
import { dataUrlBytes, pictureSize, rasterType } from "../../src/export/word/picture";
import { DIAGRAMS_IN_FLIGHT, diagramPictures, svgImageAddress } from "../../src/export/word/diagramPictures";
import type { ElementImage } from "../../src/export/word/capture";

describe("captureTarget", () => {
  const cases: { name: string; html: string; target: string }[] = [
    {
      name: "a diagram: its svg.mermaid before any other svg",
      html: '<div class="mermaid-block"><svg class="icon"></svg><svg class="mermaid"></svg></div>',
      target: "svg.mermaid",
    },
    {
      name: "a diagram without svg.mermaid: the first svg",
      html: '<div class="mermaid-block"><p><svg class="a"></svg></p></div>',
      target: "svg.a",
    },
    {
      name: "a diagram still loading: the block itself",
      html: '<div class="mermaid-block"><div class="mermaid-loading">…</div></div>',
      target: "div.mermaid-block",
    },
    {
      name: "a display formula with a root sign: the whole display, not the sign's svg",
      html: '<div class="math-block"><span class="katex-display"><span class="katex"><svg class="surd"></svg></span></span></div>',
      target: "span.katex-display",
    },
    {
      name: "a formula without KaTeX's display element: the formula",
      html: '<div class="math-block"><span class="katex">x</span></div>',
      target: "span.katex",
    },
    {
      name: "KaTeX's display element itself",
      html: '<span class="katex-display"><span class="katex"><svg></svg></span></span>',
      target: "span.katex-display",
    },
    {
      name: "a formula that failed: the block",
      html: '<div class="math-block"><code class="math-error">\\bad</code></div>',
      target: "div.math-block",
    },
    { name: "a div holding an svg", html: '<div class="figure"><svg class="pic"></svg></div>', target: "svg.pic" },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const host = document.createElement("div");
      host.innerHTML = c.html;
      const el = host.firstElementChild;
      expect(el).not.toBeNull();
      if (!el) return;
      const t = captureTarget(el);
      expect(`${t.tagName.toLowerCase()}.${t.getAttribute("class")?.split(" ")[0]}`).toBe(c.target);
    });
  }
});

describe("svgCaptureSize", () => {
  const cases: [viewBox: string | null, size: [number, number] | null][] = [
    ["0 0 300 150", [300, 150]],
    ["0 0 1200 600", [560, 280]],
    ["0 0 30 90", [60, 180]],
    ["-8 -8 400.6 200.2", [401, 200]],
    ["0,0,100,50", [100, 50]],
    ["0 0 0 50", null],
    ["0 0 100 0", null],
    ["0 0 100", null],
    ["a b c d", null],
    [null, null],
  ];
  for (const [viewBox, size] of cases) {
    it(`view box ${JSON.stringify(viewBox)} → ${size ? size.join(" × ") : "its own size"}`, () =>
      expect(svgCaptureSize(viewBox)).toEqual(size && { width: size[0], height: size[1] }));
  }
});

describe("pictureSize", () => {
  const cases: [natural: [number, number], shown: [number, number]][] = [
    [
      [1200, 600],
      [560, 280],
    ],
    [
      [300, 200],
      [300, 200],
    ],
    [
      [560, 100],
      [560, 100],
    ],
    [
      [561, 333],
      [560, 332],
    ],
    [
      [0, 0],
      [560, 360],
    ],
    [
      [0, 100],
      [560, 100],
    ],
    [
      [100, 0],
      [100, 360],
    ],
  ];
  for (const [[w, h], [sw, sh]] of cases) {
    it(`a ${w} × ${h} image is shown ${sw} × ${sh}`, () =>
      expect(pictureSize(w, h)).toEqual({ width: sw, height: sh }));
  }
});

describe("data URLs and formats", () => {
  it("reads a base64 data URL and refuses any other", () => {
    expect([...dataUrlBytes("data:image/png;base64,AAEC")]).toEqual([0, 1, 2]);
    expect([...dataUrlBytes("data:;BASE64,/w==")]).toEqual([255]);
    for (const bad of [
      "data:image/svg+xml,<svg/>",
      "https://x/y.png",
      "data:image/png;base64",
      "data:image/png;charset=x,AA",
    ]) {
      expect(() => dataUrlBytes(bad), bad).toThrow();
    }
  });

  const signatures: [bytes: number[], type: string | null][] = [
    [[0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0], "png"],
    [[0xff, 0xd8, 0xff, 0xe1], "jpg"],
    [[0x47, 0x49, 0x46, 0x38, 0x39, 0x61], "gif"],
    [[0x42, 0x4d, 0, 0], "bmp"],
    [[...new TextEncoder().encode("<svg xmlns")], null],
    [[0x52, 0x49, 0x46, 0x46, 0, 0, 0, 0, 0x57, 0x45, 0x42, 0x50], null],
    [[], null],
  ];
  for (const [bytes, type] of signatures) {
    it(`bytes ${bytes.slice(0, 4).join(",")}… are ${type ?? "not a format Word holds"}`, () =>
      expect(rasterType(new Uint8Array(bytes))).toBe(type));
  }
});

describe("stackBoxes", () => {
  const box = (height: number, width = 100) => ({ width, height });
  it.each([
    ["one drawing when they fit", [box(100), box(50.5), box(30)], 1000, [[0, 108, 167]]],
    ["a new drawing when the next box would pass the limit", [box(600), box(300), box(200)], 1000, [[0, 608], [916]]],
    ["a box taller than the limit alone in its drawing", [box(50), box(3000), box(50)], 1000, [[0], [58], [3066]]],
  ])("%s", (_name, sizes, limit, tops) => {
    const groups = stackBoxes(sizes, limit);
    expect(groups.map((g) => g.map((slot) => slot.top))).toEqual(tops);
    expect(groups.flat().map((slot) => slot.height)).toEqual(sizes.map((s) => s.height));
  });

  it("gives no drawing for no boxes", () => {
    expect(stackBoxes([], 1000)).toEqual([]);
  });
});

describe("diagram pictures", () => {
  it("an svg becomes a standalone image address at its view box size, held to 560 wide; none without a view box", () => {
    const host = document.createElement("div");
    host.innerHTML =
      '<svg class="mermaid" viewBox="0 0 1120 400" style="max-width: 1120px"><text>A &amp; B</text></svg><svg></svg>';
    const [sized, bare] = Array.from(host.querySelectorAll("svg"));
    const image = svgImageAddress(sized);
    expect(image && { width: image.width, height: image.height }).toEqual({ width: 560, height: 200 });
    const text = decodeURIComponent(image?.url.replace(/^data:image\/svg\+xml;charset=utf-8,/, "") ?? "");
    expect(text).toMatch(/^<svg[^>]* width="560" height="200"/);
    expect(text).toContain('xmlns="http://www.w3.org/2000/svg"');
    expect(text).toContain("A &amp; B");
    expect(text).not.toContain("max-width");
    // The page's svg is not changed.
    expect(sized.getAttribute("width")).toBeNull();
    expect(svgImageAddress(bare)).toBeNull();
  });

  it("starts every picture at once, at most a few drawing at a time, each block with its own result", async () => {
    const blocks = Array.from({ length: 10 }, (_, i) => Object.assign(document.createElement("div"), { id: `d${i}` }));
    let drawing = 0;
    let most = 0;
    const draw = async (block: Element): Promise<ElementImage> => {
      drawing++;
      most = Math.max(most, drawing);
      await new Promise((r) => setTimeout(r, 5));
      drawing--;
      if (block.id === "d3") throw new Error("tainted");
      return { url: `data:${block.id}`, w: 1, h: 1 };
    };
    const pictures = diagramPictures(blocks, draw);
    const results = await Promise.allSettled(blocks.map((b) => pictures.get(b)!));
    expect(results.map((r) => (r.status === "fulfilled" ? r.value.url : String(r.reason)))).toEqual(
      blocks.map((b) => (b.id === "d3" ? "Error: tainted" : `data:${b.id}`)),
    );
    expect(most).toBe(DIAGRAMS_IN_FLIGHT);
  });
});
