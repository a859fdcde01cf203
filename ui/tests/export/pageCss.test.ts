// The export stylesheet: which references are embedded, kept or dropped, which rules and font faces the file keeps.
import { describe, expect, it } from "vitest";
import {
  cannotMatch,
  cssUrls,
  dataMime,
  embedUrls,
  exportStylesheet,
  faceUsed,
  faceWanted,
  pickFontSource,
  selectorNeeded,
  urlKind,
  type UrlKind,
} from "../../src/export/pageCss";

describe("urlKind", () => {
  const PAGE = "quex://app/index.html";
  const SHEET = "quex://app/assets/index-1.css";
  // [reference, base, page, kind]
  const CASES: [string, string, string, UrlKind][] = [
    ["/assets/KaTeX_Main-Regular.woff2", SHEET, PAGE, "embed"],
    ["KaTeX_Main-Regular.woff2", SHEET, PAGE, "embed"],
    ["../fonts/a.woff2", SHEET, PAGE, "embed"],
    ["  /assets/a.png  ", SHEET, PAGE, "embed"],
    ["/assets/a.woff2", "http://127.0.0.1:4173/assets/i.css", "http://127.0.0.1:4173/", "embed"],
    ["data:font/woff2;base64,AAAA", SHEET, PAGE, "keep"],
    ["DATA:image/png;base64,AA", SHEET, PAGE, "keep"],
    ["#arrow", SHEET, PAGE, "keep"],
    ["https://cdn.example/a.woff2", SHEET, PAGE, "drop"],
    ["//cdn.example/a.woff2", "https://app.example/i.css", "https://app.example/", "drop"],
    ["http://127.0.0.1:9999/a.woff2", "http://127.0.0.1:4173/i.css", "http://127.0.0.1:4173/", "drop"],
    ["quex://elsewhere/a.woff2", SHEET, PAGE, "drop"],
    ["file:///etc/passwd", SHEET, PAGE, "drop"],
    ["blob:quex://app/1234", SHEET, PAGE, "drop"],
    ["http://[bad", SHEET, PAGE, "drop"],
  ];
  for (const [ref, base, page, kind] of CASES) {
    it(`${ref} from ${base} → ${kind}`, () => expect(urlKind(ref, base, page)).toBe(kind));
  }
});

describe("embedUrls", () => {
  const decide = (ref: string) =>
    ref.startsWith("/ours/") ? `data:x;base64,${ref.slice(6)}` : ref.startsWith("#") ? ref : null;
  // [declarations, result]
  const CASES: [string, string][] = [
    ["color: red; margin: 0", "color: red; margin: 0"],
    ["background: url(/ours/A) no-repeat", 'background: url("data:x;base64,A") no-repeat'],
    ['background-image: url("/ours/B")', 'background-image: url("data:x;base64,B")'],
    ["background-image: url( '/ours/C' )", 'background-image: url("data:x;base64,C")'],
    ["color: red; background: url(https://cdn.example/x.png); margin: 0", "color: red; margin: 0"],
    ["cursor: url(/theirs/c.cur), auto; color: blue", "color: blue"],
    ["background: url(/ours/A), url(https://cdn.example/b.png)", ""],
    ['marker-end: url("#arrow")', 'marker-end: url("#arrow")'],
    ['background: url("/ours/a;b") ; color: red', 'background: url("data:x;base64,a;b"); color: red'],
    ['background: url("/ours/q\\"d")', 'background: url("data:x;base64,q\\"d")'],
    ['background: image-set("/ours/A" 1x, url(/ours/B) 2x)', ""],
    ["background: u\\72l(https://cdn.example/x.png); color: red", "color: red"],
    ['content: "url(" ; color: red', 'content: "url("; color: red'],
  ];
  for (const [block, result] of CASES) {
    it(`${block} → ${result || "(nothing)"}`, () => expect(embedUrls(block, decide)).toBe(result));
  }

  it("reads each url form the same way", () => {
    expect(cssUrls(`url(a.png) url("b c.png") url('d.png') url(  e.png  ) url("f\\"g.png")`)).toEqual([
      "a.png",
      "b c.png",
      "d.png",
      "e.png",
      'f"g.png',
    ]);
  });
});

describe("pickFontSource", () => {
  // [src, chosen]
  const CASES: [string, ReturnType<typeof pickFontSource>][] = [
    [
      'url("/a/K.woff2") format("woff2"), url("/a/K.woff") format("woff"), url("/a/K.ttf") format("truetype")',
      { ref: "/a/K.woff2", format: "woff2" },
    ],
    ['url(/a/K.woff) format("woff"), url(/a/K.woff2) format("woff2")', { ref: "/a/K.woff2", format: "woff2" }],
    ["local(KaTeX), url(/a/K.woff2)", { ref: "/a/K.woff2", format: "woff2" }],
    ['url(/a/K.ttf) format("truetype")', { ref: "/a/K.ttf", format: "truetype" }],
    ["url(/a/K.otf)", { ref: "/a/K.otf", format: null }],
    ["local(KaTeX)", null],
  ];
  for (const [src, chosen] of CASES) {
    it(src, () => expect(pickFontSource(src)).toEqual(chosen));
  }
});

describe("selectorNeeded", () => {
  const page = new DOMParser().parseFromString(
    '<!doctype html><html><body><article class="qx-content"><h1>T</h1><details class="mermaid-error"><summary>s</summary></details>' +
      '<table><tbody><tr><td>1</td></tr></tbody></table><span class="katex"><span class="mord mathnormal">x</span></span></article></body></html>',
    "text/html",
  );
  // [selector, needed]
  const CASES: [string, boolean][] = [
    [".qx-content h1", true],
    [".katex .mathnormal", true],
    [".katex .mathbf", false],
    [".topbar, .sidebar", false],
    [".topbar, .qx-content td", true],
    [':root[data-theme="dark"] .qx-content', false],
    [":root", true],
    ["html, body, #root", true],
    ["::selection", true],
    ["::-webkit-scrollbar-thumb:hover", true],
    [".qx-content tbody tr:hover", true],
    [".qx-content h1::before", true],
    [".mermaid-error[open] summary", true],
    [".mermaid-error summary:focus-visible", true],
    [".lightbox img", false],
    [".qx-content :target", true],
  ];
  for (const [selector, needed] of CASES) {
    it(`${selector} → ${needed}`, () => expect(selectorNeeded(selector, page)).toBe(needed));
  }
});

describe("faceUsed", () => {
  const RULES =
    ".katex { font: normal 1.21em KaTeX_Main, serif; } .katex .mathnormal { font-family: KaTeX_Math; font-style: italic; }";
  // [family, weight, style, used]
  const CASES: [string, string, string, boolean][] = [
    ["KaTeX_Main", "400", "normal", true],
    ["KaTeX_Main", "400", "italic", true],
    ["KaTeX_Main", "700", "normal", false],
    ["KaTeX_Main", "bold", "italic", false],
    ["KaTeX_Math", "400", "italic", true],
    ["KaTeX_Size1", "400", "normal", false],
    ["KaTeX", "400", "normal", false],
  ];
  for (const [family, weight, style, used] of CASES) {
    it(`${family} ${weight} ${style} → ${used}`, () => expect(faceUsed({ family, weight, style }, RULES)).toBe(used));
  }
  it("takes bold faces once a kept rule asks for bold type", () => {
    expect(
      faceUsed(
        { family: "KaTeX_Main", weight: "700", style: "normal" },
        `${RULES} .katex .mathbf { font-weight: bold; }`,
      ),
    ).toBe(true);
  });
});

describe("faceWanted", () => {
  const RULES =
    ".katex { font: 1.21em KaTeX_Main; } .qx-content th { font-weight: 600; } .katex .mathnormal { font-family: KaTeX_Math; font-style: italic; }";
  const live = (family: string, weight: string, style: string, status: string) => ({ family, weight, style, status });
  const PAGE = [
    live("KaTeX_Main", "400", "normal", "loaded"),
    live("KaTeX_Main", "700", "normal", "unloaded"),
    live("KaTeX_Main", "400", "italic", "loading"),
    live('"KaTeX_Math"', "400", "italic", "unloaded"),
  ];
  // [family, weight, style, the page's faces, wanted]
  const CASES: [string, string, string, typeof PAGE, boolean][] = [
    ["KaTeX_Main", "400", "normal", PAGE, true],
    ["KaTeX_Main", "700", "normal", PAGE, false],
    ["KaTeX_Main", "bold", "normal", [], true],
    ["KaTeX_Main", "400", "italic", PAGE, true],
    ["KaTeX_Math", "400", "italic", PAGE, true],
    ["KaTeX_Math", "700", "italic", PAGE, true],
    ["KaTeX_Size1", "400", "normal", [live("KaTeX_Size1", "400", "normal", "loaded")], false],
  ];
  for (const [family, weight, style, page, wanted] of CASES) {
    it(`${family} ${weight} ${style} with ${page.length} faces on the page → ${wanted}`, () =>
      expect(faceWanted({ family, weight, style }, RULES, page)).toBe(wanted));
  }
});

describe("dataMime", () => {
  const CASES: [string, string | null, string][] = [
    ["/assets/K.woff2", "application/octet-stream", "font/woff2"],
    ["/assets/K.WOFF?v=1", null, "font/woff"],
    ["/assets/pic", "image/png; charset=binary", "image/png"],
    ["/assets/pic", null, "application/octet-stream"],
  ];
  for (const [url, served, mime] of CASES)
    it(`${url} (${served}) → ${mime}`, () => expect(dataMime(url, served)).toBe(mime));
});

describe("exportStylesheet", () => {
  // Rules as a browser serialises them (jsdom's own style sheets drop the font faces' sources).
  const style = (selectorText: string, block: string) => ({
    type: 1,
    selectorText,
    cssText: `${selectorText} { ${block} }`,
  });
  const face = (block: string) => ({ type: 5, cssText: `@font-face { ${block} }` });
  const media = (condition: string, ...rules: { cssText: string }[]) => ({
    type: 4,
    cssText: `@media ${condition} {\n${rules.map((r) => r.cssText).join("\n")}\n}`,
    cssRules: rules,
  });
  const RULES = [
    style(":root", "--bg: #fff;"),
    style(':root[data-theme="dark"]', "--bg: #0d1117;"),
    style(".topbar", 'display: flex; background: url("/assets/bar.png");'),
    style(".qx-content", "max-width: 820px;"),
    style(".qx-content blockquote", 'background: url("/assets/quote.png") no-repeat; color: gray;'),
    style(".qx-content h1", 'background-image: url("https://cdn.example/h.png"); border-bottom: 1px solid;'),
    media("print", style(".qx-content", "padding: 0px;"), style(".topbar", "display: none;")),
    media("(max-width: 10px)", style(".sidebar", "display: none;")),
    { type: 7, name: "fadeIn", cssText: "@keyframes fadeIn { \n  0% { opacity: 0; }\n  100% { opacity: 1; }\n}" },
    face(
      'font-family: KaTeX_Main; font-style: normal; font-weight: 400; src: url("/assets/KaTeX_Main-Regular.woff2") format("woff2"), url("/assets/KaTeX_Main-Regular.woff") format("woff"), url("/assets/KaTeX_Main-Regular.ttf") format("truetype");',
    ),
    face(
      'font-family: KaTeX_Main; font-style: normal; font-weight: 700; src: url("/assets/KaTeX_Main-Bold.woff2") format("woff2");',
    ),
    face(
      'font-family: KaTeX_Size4; font-style: normal; font-weight: 400; src: url("/assets/KaTeX_Size4-Regular.woff2") format("woff2");',
    ),
    face('font-family: Remote; src: url("https://cdn.example/r.woff2") format("woff2");'),
    style(".katex", "font: 1.21em KaTeX_Main, serif;"),
    style(".katex .delimsizing.size4", "font-family: KaTeX_Size4;"),
    style(".remote-face", "font-family: Remote;"),
  ];

  async function exported(body: string, unreadable: string[] = []) {
    const fetched: string[] = [];
    const page = new DOMParser().parseFromString(
      `<!doctype html><html><body><article class="qx-content">${body}</article></body></html>`,
      "text/html",
    );
    const sheets = [{ href: "quex://app/assets/index-1.css", cssRules: RULES }];
    const css = await exportStylesheet({ baseURI: "quex://app/index.html", styleSheets: sheets }, page, async (url) => {
      fetched.push(url);
      if (unreadable.some((u) => url.endsWith(u))) return null;
      return `data:font/woff2;base64,${url.slice(url.lastIndexOf("/") + 1).replace(/\W/g, "")}`;
    });
    return { css, fetched };
  }

  it("keeps the rules the document can use, embeds its references and the faces it draws with", async () => {
    const { css, fetched } = await exported('<h1>T</h1><blockquote>q</blockquote><span class="katex">x</span>');
    expect(css).not.toMatch(/data-theme|topbar|sidebar|fadeIn|cdn\.example|\/assets\/|Remote|Size4/);
    expect(css).toContain(":root { --bg: #fff; }");
    expect(css).toContain(".qx-content { max-width: 820px; }");
    expect(css).toContain("@media print {\n.qx-content { padding: 0px; }\n}");
    expect(css).toContain(
      '.qx-content blockquote { background: url("data:font/woff2;base64,quotepng") no-repeat; color: gray; }',
    );
    // The remote background goes, the rest of its rule stays.
    expect(css).toContain(".qx-content h1 { border-bottom: 1px solid; }");
    const faces = css.match(/@font-face \{[^}]*\}/g) ?? [];
    expect(faces).toEqual([
      '@font-face { font-family: KaTeX_Main; font-style: normal; font-weight: 400; src: url("data:font/woff2;base64,KaTeX_MainRegularwoff2") format("woff2"); }',
    ]);
    expect(fetched).toEqual(["quex://app/assets/quote.png", "quex://app/assets/KaTeX_Main-Regular.woff2"]);
  });

  it("takes the large delimiters' face when the formulas use them, and drops a face it cannot read", async () => {
    const { css } = await exported('<span class="katex"><span class="delimsizing size4">(</span></span>', [
      "KaTeX_Main-Regular.woff2",
    ]);
    const families = (css.match(/@font-face \{[^}]*\}/g) ?? []).map((f) => /font-family: (\w+)/.exec(f)?.[1]);
    expect(families).toEqual(["KaTeX_Size4"]);
  });

  it("keeps an animation a kept rule names", async () => {
    const { css } = await exported("<p>x</p>");
    expect(css).not.toContain("@keyframes");
    RULES.push(style(".qx-content p", "animation: fadeIn 1s;"));
    try {
      expect((await exported("<p>x</p>")).css).toContain("@keyframes fadeIn");
    } finally {
      RULES.pop();
    }
  });
});

describe("cannotMatch", () => {
  const present = new Set(["div", "span", "svg", "foreignobject", ".katex", ".mord", "#intro"]);
  const cases: [selector: string, cannot: boolean][] = [
    [".katex .mord", false],
    [".katex > .mfrac", true],
    ["div.katex", false],
    ["table td", true],
    ["span#intro", false],
    ["#outro", true],
    ["foreignObject", false],
    [".katex .mord + .mbin", true],
    ["*", false],
    [":root", false],
    [".katex:not(.mord)", false],
    ['[data-x="a b"]', false],
    [".a\\:b", false],
  ];
  it.each(cases)("%s → %s", (selector, cannot) => {
    expect(cannotMatch(selector, present)).toBe(cannot);
  });
});
