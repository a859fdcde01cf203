// The Word export's mapping, read back from the packed document: settings, the block rules in order,
// inline formats, code boxes, tables, lists, callouts, pictures and captures.
import { describe, expect, it } from "vitest";
import { all, attr, convertHtml, describeBlock, fakeDeps, first, runs, text, TINY_PNG } from "./wordXml";

const CODE_BLOCK = (lang: string, code: string) =>
  `<div class="code-block"><div class="code-header"><span>${lang}</span><button class="code-copy" type="button">复制</button></div>` +
  `<pre><code class="hljs language-${lang}">${code}</code></pre></div>\n`;

describe("document settings", () => {
  it("sets the default fonts, size and line spacing, A4 with 20 mm / 22 mm margins", async () => {
    const { styles, document } = await convertHtml("<p>x</p>");
    const defaults = first(styles.documentElement, "w:docDefaults");
    expect(defaults).not.toBeNull();
    if (!defaults) return;
    expect(attr(defaults, "w:rFonts", "w:ascii")).toBe("Calibri");
    expect(attr(defaults, "w:rFonts", "w:hAnsi")).toBe("Calibri");
    expect(attr(defaults, "w:rFonts", "w:eastAsia")).toBe("Microsoft YaHei");
    expect(attr(defaults, "w:sz", "w:val")).toBe("22");
    expect(attr(defaults, "w:spacing", "w:line")).toBe("300");
    expect(attr(defaults, "w:spacing", "w:lineRule")).toBe("auto");
    const section = first(document.documentElement, "w:sectPr");
    expect(section).not.toBeNull();
    if (!section) return;
    expect(["w:top", "w:bottom", "w:left", "w:right"].map((a) => attr(section, "w:pgMar", a))).toEqual([
      "1134",
      "1134",
      "1247",
      "1247",
    ]);
    expect([attr(section, "w:pgSz", "w:w"), attr(section, "w:pgSz", "w:h")]).toEqual(["11906", "16838"]);
    expect(all(document.documentElement, "w:sectPr")).toHaveLength(1);
  });

  it("keeps the library's heading styles, each with its outline level", async () => {
    const { styles } = await convertHtml("<h1>x</h1>");
    const ids = all(styles.documentElement, "w:style").map((s) => s.getAttribute("w:styleId"));
    for (const n of [1, 2, 3, 4, 5, 6]) expect(ids).toContain(`Heading${n}`);
    const h1 = all(styles.documentElement, "w:style").find((s) => s.getAttribute("w:styleId") === "Heading1");
    expect(h1 && attr(h1, "w:color", "w:val")).toBe("2E74B5");
    expect(h1 && attr(h1, "w:sz", "w:val")).toBe("32");
    const levels = [1, 2, 3, 4, 5, 6].map((n) => {
      const style = all(styles.documentElement, "w:style").filter((s) => s.getAttribute("w:styleId") === `Heading${n}`);
      expect(style, `one Heading${n}`).toHaveLength(1);
      return attr(style[0], "w:outlineLvl", "w:val");
    });
    expect(levels).toEqual(["0", "1", "2", "3", "4", "5"]);
  });
});

describe("block rules, in order", () => {
  const cases: { name: string; html: string; blocks: string[] }[] = [
    {
      name: "copy buttons and buttons give nothing",
      html: '<button class="code-copy">复制</button><button>x</button><div class="tbl-copy">t</div><p>kept</p>',
      blocks: ["p::kept"],
    },
    {
      name: "headings",
      html: "<h1>One</h1><h2>Two</h2><h6>Six</h6>",
      blocks: ["p:Heading1:One", "p:Heading2:Two", "p:Heading6:Six"],
    },
    { name: "a paragraph", html: "<p>Plain text.</p>", blocks: ["p::Plain text."] },
    {
      name: "a paragraph with text and two images: the text, then each picture",
      html: `<p>Before <img src="${TINY_PNG}"> and <img src="${TINY_PNG}"> after</p>`,
      blocks: ["p::Before  and  after", "p::[picture]", "p::[picture]"],
    },
    {
      name: "a paragraph holding only an image gives no text paragraph",
      html: `<p> <img src="${TINY_PNG}"> </p>`,
      blocks: ["p::[picture]"],
    },
    {
      name: "a fenced code block: its label, then the code box and a spacer; the copy button gives nothing",
      html: CODE_BLOCK("python", "a = 1\n"),
      blocks: ["p::python", "tbl:a = 1", "p::"],
    },
    { name: "a quote", html: "<blockquote><p>Said.</p></blockquote>", blocks: ["p::Said."] },
    { name: "a rule", html: "<hr>", blocks: ["p::"] },
    { name: "a list", html: "<ul><li>a</li><li>b</li></ul>", blocks: ["p:ListParagraph:a", "p:ListParagraph:b"] },
    {
      name: "a table and its spacer",
      html: "<table><thead><tr><th>H</th></tr></thead><tbody><tr><td>d</td></tr></tbody></table>",
      blocks: ["tbl:Hd", "p::"],
    },
    {
      name: "a table without rows writes only the spacer",
      html: "<table></table><p>end</p>",
      blocks: ["p::", "p::end"],
    },
    {
      name: "a table shown in parts: one table",
      html:
        '<div class="table-wrap table-parts"><button class="tbl-copy">x</button><table><thead><tr><th>H</th></tr></thead><tbody><tr><td>a</td></tr></tbody></table>' +
        '<div class="table-part-box"><table class="table-part"><tbody><tr><td>b</td></tr></tbody></table></div></div>',
      blocks: ["tbl:Hab", "p::"],
    },
    { name: "an image alone", html: `<img src="${TINY_PNG}">`, blocks: ["p::[picture]"] },
    {
      name: "an image that can't be read is left out",
      html: '<img src="data:image/png,notbase64"><p>x</p>',
      blocks: ["p::x"],
    },
    {
      name: "a callout: title, then the body",
      html: '<div class="callout callout-note"><div class="callout-title">ℹ️ Note</div><div class="callout-body"><p>Body one.</p><p>Two.</p></div></div>',
      blocks: ["p::ℹ️ Note", "p::Body one.", "p::Two."],
    },
    {
      name: "other containers: each child element in turn, loose text dropped",
      html: "<div>loose <p>first</p> more <section><p>second</p></section></div>",
      blocks: ["p::first", "p::second"],
    },
    { name: "a leaf element with text", html: "<span>Leaf</span><div>   </div>", blocks: ["p::Leaf"] },
    { name: "an empty document gives one empty paragraph", html: "", blocks: ["p::"] },
    {
      name: "elements without text give one paragraph of the content's text",
      html: "<div></div><div> </div>",
      blocks: ["p:: "],
    },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const { body } = await convertHtml(c.html);
      expect(body.map(describeBlock)).toEqual(c.blocks);
    });
  }
});

describe("captures of formulas and diagrams", () => {
  const picture = { url: TINY_PNG, w: 1200, h: 300 };
  const cases: { name: string; html: string; captured: string[]; blocks: string[] }[] = [
    {
      name: "a display formula is pictured once",
      html: '<div class="math-block"><span class="katex-display"><span class="katex">x</span></span></div>',
      captured: ["math-block"],
      blocks: ["p::[picture]"],
    },
    {
      name: "a diagram is pictured",
      html: '<div class="mermaid-block" data-mermaid="0"><svg viewBox="0 0 10 10"></svg></div>',
      captured: ["mermaid-block"],
      blocks: ["p::[picture]"],
    },
    {
      name: "a div holding an svg directly is pictured",
      html: '<div class="figure"><svg viewBox="0 0 10 10"></svg><span>caption</span></div>',
      captured: ["figure"],
      blocks: ["p::[picture]"],
    },
    {
      name: "a div holding an svg deeper down is not",
      html: "<div><p>text <svg></svg></p></div>",
      captured: [],
      blocks: ["p::text "],
    },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const captured: Element[] = [];
      const { body } = await convertHtml(c.html, fakeDeps({ capture: picture, captured }));
      expect(captured.map((e) => e.className)).toEqual(c.captured);
      expect(body.map(describeBlock)).toEqual(c.blocks);
    });
  }

  it("a failed capture lets a display formula fall through to its text pieces", async () => {
    const captured: Element[] = [];
    const html =
      '<div class="math-block"><span class="katex-display"><span class="katex"><span class="katex-html"><span>a</span><span>+b</span></span></span></span></div>';
    const { body } = await convertHtml(html, fakeDeps({ capture: "fail", captured }));
    // The wrapper and KaTeX's own display element each try once.
    expect(captured.map((e) => e.className)).toEqual(["math-block", "katex-display"]);
    expect(body.map(describeBlock)).toEqual(["p::a", "p::+b"]);
  });

  it("a failed diagram capture shows its loading line as text", async () => {
    const html = '<div class="mermaid-block" data-mermaid="0"><div class="mermaid-loading">图表渲染中…</div></div>';
    const { body } = await convertHtml(html, fakeDeps({ capture: "fail" }));
    expect(body.map(describeBlock)).toEqual(["p::图表渲染中…"]);
  });

  const sizes: [w: number, h: number, cx: number, cy: number][] = [
    [1200, 300, 560, 140],
    [300, 100, 300, 100],
    [560.4, 200.2, 560, 200],
  ];
  for (const [w, h, cx, cy] of sizes) {
    it(`a ${w} × ${h} capture is placed ${cx} × ${cy}, centred`, async () => {
      const { body } = await convertHtml(
        '<div class="math-block">x</div>',
        fakeDeps({ capture: { url: TINY_PNG, w, h } }),
      );
      const p = body[0];
      expect(attr(p, "w:jc", "w:val")).toBe("center");
      expect([attr(p, "w:spacing", "w:before"), attr(p, "w:spacing", "w:after")]).toEqual(["120", "120"]);
      expect([attr(p, "wp:extent", "cx"), attr(p, "wp:extent", "cy")]).toEqual([String(cx * 9525), String(cy * 9525)]);
    });
  }
});

describe("paragraph formats", () => {
  it("headings: spacing 200 before, 100 after", async () => {
    const { body } = await convertHtml("<h3>Title <em>it</em></h3>");
    expect([attr(body[0], "w:spacing", "w:before"), attr(body[0], "w:spacing", "w:after")]).toEqual(["200", "100"]);
    expect(runs(body[0]).map((r) => r.text)).toEqual(["Title ", "it"]);
  });

  it("a quote's paragraph: grey italics, indent 420, a blue left rule, a paragraph's spacing", async () => {
    const { body } = await convertHtml("<blockquote><p>Said <strong>so</strong>.</p></blockquote>");
    const p = body[0];
    expect(attr(p, "w:ind", "w:left")).toBe("420");
    const left = first(p, "w:left");
    expect(["w:val", "w:sz", "w:color", "w:space"].map((a) => left?.getAttribute(a))).toEqual([
      "single",
      "18",
      "0969DA",
      "8",
    ]);
    expect([attr(p, "w:spacing", "w:before"), attr(p, "w:spacing", "w:after")]).toEqual([null, "120"]);
    for (const r of runs(p).filter((r) => r.text.trim() !== "")) {
      expect(r.props && attr(r.props, "w:color", "w:val")).toBe("57606A");
      expect(r.props && first(r.props, "w:i")).not.toBeNull();
    }
    expect(
      runs(p)
        .find((r) => r.text === "so")
        ?.props?.getElementsByTagName("w:b").length,
    ).toBe(1);
  });

  it("a rule: bottom border D0D7DE size 6, 200 after", async () => {
    const { body } = await convertHtml("<hr>");
    const bottom = first(body[0], "w:bottom");
    expect(["w:val", "w:sz", "w:color"].map((a) => bottom?.getAttribute(a))).toEqual(["single", "6", "D0D7DE"]);
    expect(attr(body[0], "w:spacing", "w:after")).toBe("200");
  });

  it("a callout: a bold title with the blue rule, the body indented 240", async () => {
    const { body } = await convertHtml(
      '<div class="callout callout-warning"><div class="callout-title">⚠️ Warning</div><div class="callout-body"><p>Mind <code>x</code>.</p></div></div>',
    );
    const [title, content] = body;
    expect(runs(title)).toHaveLength(1);
    expect(runs(title)[0].props && first(runs(title)[0].props!, "w:b")).not.toBeNull();
    expect(attr(title, "w:left", "w:color")).toBe("0969DA");
    expect([attr(title, "w:spacing", "w:before"), attr(title, "w:spacing", "w:after")]).toEqual(["120", "40"]);
    expect(attr(content, "w:ind", "w:left")).toBe("240");
    expect(attr(content, "w:spacing", "w:after")).toBe("120");
    expect(text(content)).toBe("Mind x.");
  });

  it("a paragraph with images puts its text at 60 after, then centred pictures", async () => {
    const { body } = await convertHtml(`<p>Look: <img src="${TINY_PNG}"></p>`);
    expect(attr(body[0], "w:spacing", "w:after")).toBe("60");
    expect(attr(body[1], "w:jc", "w:val")).toBe("center");
  });
});

describe("inline runs", () => {
  const runOf = async (html: string, wanted: string) => {
    const { body } = await convertHtml(`<p>${html}</p>`);
    const found = runs(body[0]).find((r) => r.text === wanted);
    expect(found, `a run "${wanted}"`).toBeDefined();
    return found?.props ?? null;
  };
  const has = (props: Element | null, name: string) => (props ? props.getElementsByTagName(name).length > 0 : false);

  it("bold, italics and strike from their tags, inherited inward", async () => {
    for (const [html, wanted, tags] of [
      ["<strong>s</strong>", "s", ["w:b"]],
      ["<b>s</b>", "s", ["w:b"]],
      ["<em>e</em>", "e", ["w:i"]],
      ["<i>e</i>", "e", ["w:i"]],
      ["<del>d</del>", "d", ["w:strike"]],
      ["<s>d</s>", "d", ["w:strike"]],
      ["<strong><em><del>all</del></em></strong>", "all", ["w:b", "w:i", "w:strike"]],
    ] as const) {
      const props = await runOf(html, wanted);
      for (const tag of tags) expect(has(props, tag), `${html} has ${tag}`).toBe(true);
    }
  });

  it("code spans: Consolas on EFF1F3; links: 0969DA underlined", async () => {
    const code = await runOf("<code>x</code>", "x");
    expect(code && attr(code, "w:rFonts", "w:ascii")).toBe("Consolas");
    expect(code && attr(code, "w:shd", "w:fill")).toBe("EFF1F3");
    expect(code && attr(code, "w:shd", "w:val")).toBe("clear");
    const link = await runOf('<a href="https://example.com">go</a>', "go");
    expect(link && attr(link, "w:color", "w:val")).toBe("0969DA");
    expect(link && attr(link, "w:u", "w:val")).toBe("single");
  });

  it("collapses white space without trimming, breaks lines at br, skips inputs and buttons", async () => {
    const { body } = await convertHtml('<p>  two\n\n  words <br>next<input type="checkbox"><button>b</button></p>');
    expect(runs(body[0]).map((r) => r.text)).toEqual([" two words ", "", "next"]);
    expect(all(body[0], "w:br")).toHaveLength(1);
  });

  it("an inline image gives an empty run; an inline formula an equation, not its glyphs' text", async () => {
    const { body } = await convertHtml(
      '<h2>Pic <img src="x.png"> and <span class="katex"><span class="katex-mathml"><math><semantics><mrow><mi>E</mi></mrow><annotation>E</annotation></semantics></math></span><span class="katex-html"><span>E</span></span></span></h2>',
    );
    expect(text(body[0])).toBe("Pic  and ");
    expect(
      all(body[0], "m:oMath").map((m) =>
        all(m, "m:t")
          .map((t) => t.textContent)
          .join(""),
      ),
    ).toEqual(["E"]);
    expect(first(body[0], "w:drawing")).toBeNull();
  });
});

describe("code boxes", () => {
  it("one borderless cell filled F6F8FA, margins 140/180, 100% wide, Consolas 9.5 pt lines", async () => {
    const { body } = await convertHtml(CODE_BLOCK("js", "let a = 1;\n\nlet b = 2;\n"));
    const table = body[1];
    expect(all(table, "w:tr")).toHaveLength(1);
    expect(all(table, "w:tc")).toHaveLength(1);
    expect(attr(table, "w:tblW", "w:type")).toBe("pct");
    expect(attr(table, "w:shd", "w:fill")).toBe("F6F8FA");
    expect(attr(table, "w:shd", "w:val")).toBe("clear");
    const margins = first(table, "w:tcMar");
    expect(["w:top", "w:bottom", "w:left", "w:right"].map((m) => margins && attr(margins, m, "w:w"))).toEqual([
      "140",
      "140",
      "180",
      "180",
    ]);
    const borders = first(table, "w:tblBorders");
    expect(borders && Array.from(borders.children).map((b) => `${b.tagName}:${b.getAttribute("w:val")}`)).toEqual([
      "w:top:none",
      "w:left:none",
      "w:bottom:none",
      "w:right:none",
      "w:insideH:none",
      "w:insideV:none",
    ]);
    const lines = all(table, "w:p");
    expect(lines.map(text)).toEqual(["let a = 1;", " ", "let b = 2;"]);
    for (const line of lines) {
      expect(attr(line, "w:rFonts", "w:ascii")).toBe("Consolas");
      expect(attr(line, "w:sz", "w:val")).toBe("19");
      expect(attr(line, "w:color", "w:val")).toBe("24292F");
      expect([attr(line, "w:spacing", "w:after"), attr(line, "w:spacing", "w:line")]).toEqual(["0", "264"]);
    }
    expect(attr(body[2], "w:spacing", "w:after")).toBe("120");
  });

  const lineCases: [code: string, lines: string[]][] = [
    ["one\n", ["one"]],
    ["one", ["one"]],
    ["one\n\n", ["one", " "]],
    ["\n", [" "]],
    ["a\r\nb\r\n", ["a", "b"]],
  ];
  for (const [code, lines] of lineCases) {
    it(`code ${JSON.stringify(code)} gives the lines ${JSON.stringify(lines)}`, async () => {
      const { body } = await convertHtml(`<pre><code>${code}</code></pre>`);
      expect(all(body[0], "w:p").map(text)).toEqual(lines);
    });
  }
});

describe("tables", () => {
  it("header cells bold on EFF2F5, data cells plain, margins 80/120, single C8CED6 borders", async () => {
    const { body } = await convertHtml(
      '<table><thead><tr><th>Name</th><th align="right">N</th></tr></thead><tbody><tr><td><em>a</em></td><td>1</td></tr></tbody></table>',
    );
    const table = body[0];
    const rows = all(table, "w:tr");
    expect(rows.map((r) => all(r, "w:tc").map(text))).toEqual([
      ["Name", "N"],
      ["a", "1"],
    ]);
    const [th, td] = [all(rows[0], "w:tc")[0], all(rows[1], "w:tc")[0]];
    expect(attr(th, "w:shd", "w:fill")).toBe("EFF2F5");
    expect(first(th, "w:b")).not.toBeNull();
    expect(first(td, "w:shd")).toBeNull();
    expect(first(td, "w:b")).toBeNull();
    for (const cell of [th, td]) {
      const m = first(cell, "w:tcMar");
      expect(["w:top", "w:bottom", "w:left", "w:right"].map((side) => m && attr(m, side, "w:w"))).toEqual([
        "80",
        "80",
        "120",
        "120",
      ]);
    }
    const borders = first(table, "w:tblBorders");
    for (const b of Array.from(borders?.children ?? [])) {
      expect([b.getAttribute("w:val"), b.getAttribute("w:sz"), b.getAttribute("w:color")]).toEqual([
        "single",
        "4",
        "C8CED6",
      ]);
    }
    expect(borders?.children.length).toBe(6);
    // The column's alignment, on its header cell; the others have none.
    expect(rows.map((r) => all(r, "w:tc").map((c) => attr(c, "w:jc", "w:val")))).toEqual([
      [null, "right"],
      [null, null],
    ]);
  });

  it("lists the rows and cells of a table nested in a cell as the outer table's too", async () => {
    const { body } = await convertHtml(
      "<table><tr><td>outer</td><td><table><tr><td>in1</td><td>in2</td></tr></table></td></tr></table>",
    );
    const rows = all(body[0], "w:tr").filter((r) => r.parentElement === body[0]);
    expect(rows).toHaveLength(2);
    expect(rows.map((r) => Array.from(r.children).filter((c) => c.tagName === "w:tc").length)).toEqual([4, 2]);
  });
});

describe("pictures", () => {
  it("writes a 1200 × 600 image at 560 × 280 and keeps a 300 × 200 one, bytes unchanged", async () => {
    const content = document.createElement("article");
    content.innerHTML = `<p><img src="${TINY_PNG}"><img src="${TINY_PNG}"></p>`;
    const [big, small] = Array.from(content.querySelectorAll("img"));
    Object.defineProperties(big, { naturalWidth: { value: 1200 }, naturalHeight: { value: 600 } });
    Object.defineProperties(small, { naturalWidth: { value: 300 }, naturalHeight: { value: 200 } });
    const { convertContent } = await import("../../src/export/word/convertToDocx");
    const { packAndRead } = await import("./wordXml");
    const { body, entries } = await packAndRead(await convertContent(content, fakeDeps()));
    expect(body.map((p) => [attr(p, "wp:extent", "cx"), attr(p, "wp:extent", "cy")])).toEqual([
      [String(560 * 9525), String(280 * 9525)],
      [String(300 * 9525), String(200 * 9525)],
    ]);
    const media = [...entries.keys()].filter((k) => k.startsWith("word/media/"));
    expect(media.length).toBeGreaterThan(0);
    expect(entries.get(media[0])?.toString("base64")).toBe(TINY_PNG.split(",")[1]);
  });

  it("an image reporting no size is written 560 × 360", async () => {
    const { body } = await convertHtml(`<img src="${TINY_PNG}">`);
    expect([attr(body[0], "wp:extent", "cx"), attr(body[0], "wp:extent", "cy")]).toEqual([
      String(560 * 9525),
      String(360 * 9525),
    ]);
  });

  it("stores a JPEG as a JPEG", async () => {
    const jpeg = `data:image/jpeg;base64,${Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 74, 70, 73, 70]).toString("base64")}`;
    const { entries } = await convertHtml(`<img src="${jpeg}">`);
    expect([...entries.keys()].some((k) => k.startsWith("word/media/") && k.endsWith(".jpg"))).toBe(true);
  });
});
