import { describe, expect, it } from "vitest";
import { diagramSource, escapeHtml, headingSlug, renderMarkdown } from "../../src/render";
import { say } from "../../src/i18n";
import { COLOUR_LIMIT } from "../../src/render/code";
import { attributes, rendered } from "./helpers";

const FENCE_WARNING = "检测到未闭合的代码围栏（```），已按文档末尾闭合处理";
const FRONT_MATTER_INFO = "检测到 Front Matter，已显示在文档上方";

describe("renderMarkdown results", () => {
  it("gives an empty result for the empty text", async () => {
    expect(await renderMarkdown("")).toEqual({
      html: "",
      frontMatter: { data: null, raw: "" },
      headings: [],
      mermaidCount: 0,
      diagnostics: [],
    });
  });

  it.each([
    { name: "unclosed backtick fence", md: "```js\nconst a = 1;", severities: ["warn"] },
    { name: "four backticks count as a fence line", md: "````\ncode", severities: ["warn"] },
    { name: "unclosed tilde fence", md: "~~~\ncode", severities: [] },
    { name: "indented fence line", md: "  ```\ncode", severities: [] },
    { name: "closed fence", md: "```\ncode\n```", severities: [] },
    {
      name: "all three, in order",
      md: "---\na: 1\n---\n```mermaid\ngraph TD\n```\n```",
      severities: ["warn", "info", "info"],
    },
    { name: "front matter false", md: "---\nfalse\n---\n", severities: [] },
    { name: "front matter 0", md: "---\n0\n---\n", severities: [] },
    { name: "front matter empty text", md: "---\n''\n---\n", severities: [] },
    { name: "front matter .nan", md: "---\n.nan\n---\n", severities: [] },
    { name: "front matter empty list", md: "---\n[]\n---\n", severities: ["info"] },
  ])("diagnostics: $name", async ({ md, severities }) => {
    const { diagnostics } = await renderMarkdown(md);
    expect(diagnostics.map((d) => d.severity)).toEqual(severities);
  });

  it("writes the diagnostics' texts, in Chinese as they always were and in the reader's language", async () => {
    const r = await renderMarkdown("---\ntitle: A\n---\n```mermaid\na\n```\n```mermaid\nb\n```\n```js\nopen");
    expect(r.diagnostics.map((d) => say("zh", d.message))).toEqual([
      FENCE_WARNING,
      "包含 2 个 Mermaid 图表，将异步渲染",
      FRONT_MATTER_INFO,
    ]);
    expect(r.diagnostics.map((d) => say("en", d.message))).toEqual([
      "Unclosed code fence detected, closed at the end of the document",
      "Contains 2 Mermaid diagrams, rendered asynchronously",
      "Front matter detected, shown above the document",
    ]);
    expect(say("ru", r.diagnostics[1].message)).toBe("Содержит 2 диаграммы Mermaid, отрисовка асинхронно");
  });

  it("leaves the front matter out of the body and renders what follows", async () => {
    const r = await rendered("---\ntitle: A\n---\n# A");
    expect(r.frontMatter).toEqual({ data: { title: "A" }, raw: "title: A" });
    expect(r.root.firstElementChild?.outerHTML).toBe('<h1 id="a" data-line="4">A</h1>');
    expect(r.headings).toEqual([{ level: 1, text: "A", id: "a" }]);
  });

  it("takes prose between fences as front matter and does not render it", async () => {
    const r = await rendered("---\nSome prose here\n---\nBody");
    expect(r.frontMatter.data).toBe("Some prose here");
    expect(r.root.textContent?.trim()).toBe("Body");
    expect(r.diagnostics.map((d) => say("zh", d.message))).toEqual([FRONT_MATTER_INFO]);
  });

  it("renders twice the same, and gives each result its own heading list", async () => {
    const first = await renderMarkdown("# A\n# A");
    const second = await renderMarkdown("# A\n# A");
    expect(second).toEqual(first);
    expect(second.headings).not.toBe(first.headings);
    expect(first.headings.map((h) => h.id)).toEqual(["a", "a-2"]);
  });
});

describe("code blocks and diagrams", () => {
  it.each([
    { md: "```js\nlet x = 1;\n```", label: "js", cls: "hljs language-js", coloured: true },
    { md: "```JS\nlet x = 1;\n```", label: "JS", cls: "hljs language-JS", coloured: true },
    { md: "```foo bar\nlet x = 1;\n```", label: "foo", cls: "hljs language-foo", coloured: false },
    { md: "    let x = 1;", label: "text", cls: "hljs language-", coloured: false },
    { md: "```\nlet x = 1;\n```", label: "text", cls: "hljs language-", coloured: false },
    { md: "```Mermaid\ngraph TD\n```", label: "Mermaid", cls: "hljs language-Mermaid", coloured: false },
    { md: "```mermaid title\ngraph TD\n```", label: "mermaid", cls: "hljs language-mermaid", coloured: false },
    { md: "```c\\+\\+\nint x;\n```", label: "c++", cls: "hljs language-c++", coloured: true },
    { md: "```sh\necho hi\n```", label: "sh", cls: "hljs language-sh", coloured: true },
    // Character references in the info string stand for their characters, as in the suites.
    { md: "``` f&ouml;&ouml;\nx\n```", label: "föö", cls: "hljs language-föö", coloured: false },
    { md: "```&#x6A;&#115;\nlet x = 1;\n```", label: "js", cls: "hljs language-js", coloured: true },
    { md: "```a&amp;b&lt;\nx\n```", label: "a&b<", cls: "hljs language-a&b<", coloured: false },
    {
      md: "```a&notit;&semi;&#0;\nx\n```",
      label: "a&notit;;\uFFFD",
      cls: "hljs language-a&notit;;\uFFFD",
      coloured: false,
    },
  ])("$md → label $label, class $cls", async ({ md, label, cls, coloured }) => {
    const { root } = await rendered(md);
    const block = root.querySelector(".code-block");
    expect(block?.children[0]?.className).toBe("code-header");
    expect(block?.querySelector(".code-header > span")?.textContent).toBe(label);
    expect(attributes(block?.querySelector(".code-header > button") ?? null)).toEqual({
      class: "code-copy",
      type: "button",
    });
    expect(block?.querySelector("button")?.textContent).toBe("复制");
    expect(block?.querySelector("pre > code")?.getAttribute("class")).toBe(cls);
    expect(block?.querySelector("code [class^='hljs-']") !== null).toBe(coloured);
    expect(root.querySelector(".mermaid-block")).toBeNull();
  });

  it("colours code up to the limit and shows longer code uncoloured, byte for byte", async () => {
    for (const [length, coloured] of [
      [COLOUR_LIMIT, true],
      [COLOUR_LIMIT + 1, false],
    ] as const) {
      const line = "let x = 1; // <&>\n";
      const code = `${line.repeat(Math.ceil(length / line.length)).slice(0, length - 1)};`;
      const { root } = await rendered("```js\n" + code + "\n```");
      expect(root.querySelector("code [class^='hljs-']") !== null).toBe(coloured);
      expect(root.querySelector("code")?.textContent).toBe(code);
    }
  });

  it("escapes uncoloured code and the language word", async () => {
    const { root, html } = await rendered('```<b>"x"\n<script>alert(1)</script> & more\n```');
    expect(root.querySelector("code")?.textContent).toBe("<script>alert(1)</script> & more");
    expect(root.querySelector(".code-header > span")?.textContent).toBe('<b>"x"');
    expect(html).not.toContain("<script");
  });

  it("turns mermaid blocks into numbered placeholders and keeps their sources", async () => {
    const source = 'graph TD\n  A["Start & go"] --> B{"<ok>"}';
    const r = await rendered("```mermaid\n" + source + "\n```\n\n~~~mermaid\nsequenceDiagram\n~~~\n");
    const blocks = Array.from(r.root.querySelectorAll(".mermaid-block"));
    expect(blocks.map((b) => attributes(b))).toEqual([
      { class: "mermaid-block", "data-mermaid": "0", "data-src": source, "data-line": "2" },
      { class: "mermaid-block", "data-mermaid": "1", "data-src": "sequenceDiagram", "data-line": "7" },
    ]);
    expect(blocks.map((b) => b.innerHTML)).toEqual(Array(2).fill('<div class="mermaid-loading">图表渲染中…</div>'));
    expect(r.mermaidCount).toBe(2);
    expect([diagramSource(0), diagramSource(1), diagramSource(2), diagramSource(-1)]).toEqual([
      source,
      "sequenceDiagram",
      null,
      null,
    ]);
    expect(r.html).toContain('data-src="graph TD\n  A[&quot;Start &amp; go&quot;] --&gt; B{&quot;&lt;ok&gt;&quot;}"');
  });

  it("empties the diagram store when the next render starts", async () => {
    await renderMarkdown("```mermaid\na\n```");
    expect(diagramSource(0)).toBe("a");
    await renderMarkdown("no diagrams");
    expect(diagramSource(0)).toBeNull();
  });
});

describe("headings", () => {
  it.each([
    {
      md: "# Hello World\n## Hello World",
      ids: ["hello-world", "hello-world-2"],
      texts: ["Hello World", "Hello World"],
    },
    { md: "# 第一章 概述", ids: ["第一章-概述"], texts: ["第一章 概述"] },
    { md: "# !!!\n# ???", ids: ["h", "h-2"], texts: ["!!!", "???"] },
    { md: "# Q & A", ids: ["q-a"], texts: ["Q & A"] },
    { md: "# a - b", ids: ["a---b"], texts: ["a - b"] },
    { md: "# Intro\n# Intro 2\n# Intro", ids: ["intro", "intro-2", "intro-2"], texts: ["Intro", "Intro 2", "Intro"] },
    { md: "# The `main` loop", ids: ["the-main-loop"], texts: ["The main loop"] },
    { md: "# **Bold** <em>tag</em> ###", ids: ["bold-tag"], texts: ["Bold tag"] },
    { md: "Two\nlines\n===", ids: ["two-lines"], texts: ["Two lines"] },
    { md: "Setext one\n===\nSetext two\n---", ids: ["setext-one", "setext-two"], texts: ["Setext one", "Setext two"] },
    {
      md: "# Ünïcödé Кириллица snake_case 🚀",
      ids: ["ünïcödé-кириллица-snakecase"],
      texts: ["Ünïcödé Кириллица snake_case 🚀"],
    },
  ])("$md", async ({ md, ids, texts }) => {
    const r = await rendered(md);
    expect(r.headings.map((h) => h.id)).toEqual(ids);
    expect(r.headings.map((h) => h.text)).toEqual(texts);
    expect(Array.from(r.root.querySelectorAll("h1,h2")).map((h) => h.id)).toEqual(ids);
  });

  it("renders the inline content and collects levels, in quotes, lists, callouts and footnotes", async () => {
    const md =
      "> ## In quote\n\n- ### In list\n\n> [!NOTE]\n>\n> #### In callout\n\nRef[^n]\n\n[^n]: ##### In note\n\n###### The `main` loop";
    const r = await rendered(md);
    expect(r.headings.map((h) => [h.level, h.text])).toEqual([
      [2, "In quote"],
      [3, "In list"],
      [4, "In callout"],
      [6, "The main loop"],
      [5, "In note"],
    ]);
    expect(r.root.querySelector("h6")?.innerHTML).toBe("The <code>main</code> loop");
  });

  it("gives the outline what the heading shows: link text, decoded entities, an image's alt text, no note marks", async () => {
    const r = await rendered("# See [_the_ docs](https://x.org) &amp; ![the *logo*](a.png)[^n]\n\n[^n]: Note.");
    expect(r.headings.map((h) => h.text)).toEqual(["See the docs & the logo"]);
  });

  it("does not collect raw HTML headings nor the footnotes heading", async () => {
    const r = await rendered("<h2>Raw</h2>\n\nText[^1]\n\n[^1]: Note.");
    expect(r.headings).toEqual([]);
    expect(r.root.querySelector("h2")?.hasAttribute("id")).toBe(false);
  });

  it.each([
    ["Images", "images"],
    ["Scripts", "scripts"],
    ["Links", "links"],
    ["Title", "title"],
    ["Forms", "forms"],
    ["Cookie", "cookie"],
    ["Body", "body"],
    ["Location", "location"],
    ["Top", "top"],
    ["Length", "length"],
    ["Document", "document"],
    ["Name", "name"],
    ["getElementById", "getelementbyid"],
    ["Constructor", "constructor"],
    ["Embeds", "embeds"],
    ["Introduction", "introduction"],
    ["Read me first", "read-me-first"],
    ["Über uns", "über-uns"],
    // Globals the page or its libraries read: the heading gets an id no one reads.
    ["Quex", "h-quex"],
    ["WebKit", "h-webkit"],
    ["Require", "h-require"],
    ["Process", "h-process"],
    ["Global", "h-global"],
  ])("the heading %s keeps the id %s in the HTML and the outline, and links to it resolve", async (text, id) => {
    const r = await rendered(`[go](#${id})\n\n## ${text}\n\n## ${text}`);
    expect(r.headings.map((h) => h.id)).toEqual([id, `${id}-2`]);
    expect(Array.from(r.root.querySelectorAll("h2")).map((h) => h.getAttribute("id"))).toEqual([id, `${id}-2`]);
    // The way a fragment finds its element: the decoded fragment is an element id.
    const fragment = decodeURIComponent(r.root.querySelector("a")?.getAttribute("href")?.slice(1) ?? "");
    expect(r.root.querySelector(`[id="${fragment}"]`)).toBe(r.root.querySelector("h2"));
  });

  it("headingSlug counts only when given a tally", () => {
    const counts = new Map<string, number>();
    expect([headingSlug("A B"), headingSlug("A B"), headingSlug("A B", counts), headingSlug("A B", counts)]).toEqual([
      "a-b",
      "a-b",
      "a-b",
      "a-b-2",
    ]);
  });
});

describe("formulas", () => {
  it.each([
    { md: "$x^2$", inline: 1, display: 0, text: null },
    { md: "$5 and $6", inline: 0, display: 0, text: "$5 and $6" },
    { md: "$ x $", inline: 0, display: 0, text: "$ x $" },
    { md: "$x$2", inline: 0, display: 0, text: "$x$2" },
    { md: "\\$x\\$", inline: 0, display: 0, text: "$x$" },
    { md: "`$x$`", inline: 0, display: 0, text: "$x$" },
    { md: "[a]($x$)", inline: 0, display: 0, text: "a" },
    { md: "$$\nx+y\n$$", inline: 0, display: 1, text: null },
    { md: "$$a+b$$", inline: 0, display: 1, text: null },
    { md: "text $$a$$\nmore", inline: 1, display: 0, text: null },
    { md: "a $x$ b $y$ c", inline: 2, display: 0, text: null },
    { md: "line one\nline two with $z$", inline: 1, display: 0, text: null },
    { md: "$$ unclosed", inline: 0, display: 0, text: "$$ unclosed" },
    { md: "text\n$$\nx\n$$\nmore", inline: 0, display: 1, text: null },
    { md: "$$ a\n$$ b\n$$ c", inline: 0, display: 0, text: "$$ a\n$$ b\n$$ c" },
    { md: "text $$a$$ not at a line end", inline: 1, display: 0, text: null },
    // A code span binds tighter than a formula: no "$" inside one opens or closes a formula.
    { md: "$2 and `output` and `i=$(( i+1 ))`", inline: 0, display: 0, text: "$2 and output and i=$(( i+1 ))" },
    { md: "`a $` then $x$", inline: 1, display: 0, text: null },
    { md: "$a `b$` c$", inline: 0, display: 0, text: "$a b$ c$" },
  ])("$md", async ({ md, inline, display, text }) => {
    const { root } = await rendered(md);
    expect(root.querySelectorAll(".math-block > .katex-display").length).toBe(display);
    expect(root.querySelectorAll(".katex").length - display).toBe(inline);
    if (text !== null) expect(root.textContent?.trim()).toBe(text);
  });

  it("shows KaTeX's error element for a TeX error, and unknown commands in its error colour", async () => {
    const { root } = await rendered("$\\frac{1}{$ and $\\undefinedcommand$");
    const errors = Array.from(root.querySelectorAll(".katex-error"));
    expect(errors.map((e) => e.textContent)).toEqual(["\\frac{1}{"]);
    expect(errors[0]?.getAttribute("style")).toContain("#cc0000");
    expect(errors[0]?.getAttribute("title")).toMatch(/ParseError/);
    const unknown = root.querySelector(".katex-html [style*='#cc0000']");
    expect(unknown?.textContent).toBe("\\undefinedcommand");
  });

  it("does not split a paragraph at a $$ that opens no formula", async () => {
    const { root } = await rendered("a $$ b\n---");
    expect(root.innerHTML).toBe('<h2 id="a-b" data-line="1">a $$ b</h2>\n');
  });

  it("a long paragraph without dollars followed by a formula still finds it", async () => {
    const { root } = await rendered(
      "word ".repeat(2000) + "\nand $x$ and\n\n" + "text ".repeat(2000) + "\n$$\ny\n$$\n",
    );
    expect(root.querySelectorAll(".katex").length).toBe(2);
    expect(root.querySelectorAll(".math-block").length).toBe(1);
  });
});

describe("footnotes", () => {
  it("numbers references, links them both ways and gathers the notes at the end", async () => {
    const r = await rendered(
      "Text[^1] and[^b] and again[^1].\n\n[^b]: Bee.\n[^1]: Note.\n[^unused]: Never shown.\n\n## After",
    );
    const refs = Array.from(r.root.querySelectorAll("sup > a[data-footnote-ref]"));
    expect(refs.map((a) => [a.id, a.getAttribute("href"), a.textContent, a.getAttribute("aria-describedby")])).toEqual([
      ["footnote-ref-1", "#footnote-1", "1", "footnote-label"],
      ["footnote-ref-b", "#footnote-b", "2", "footnote-label"],
      ["footnote-ref-1-2", "#footnote-1", "1", "footnote-label"],
    ]);
    const section = r.root.querySelector("section.footnotes[data-footnotes]");
    expect(r.root.lastElementChild).toBe(section);
    expect(attributes(section?.querySelector("h2") ?? null)).toEqual({ id: "footnote-label", class: "sr-only" });
    const items = Array.from(section?.querySelectorAll("ol > li") ?? []);
    expect(items.map((li) => li.id)).toEqual(["footnote-1", "footnote-b"]);
    const back = Array.from(items[0]?.querySelectorAll("p > a[data-footnote-backref]") ?? []);
    expect(back.map((a) => [a.getAttribute("href"), a.getAttribute("aria-label"), a.innerHTML])).toEqual([
      ["#footnote-ref-1", "Back to reference 1", "↩"],
      ["#footnote-ref-1-2", "Back to reference 1", "↩<sup>2</sup>"],
    ]);
    expect(r.root.textContent).not.toContain("Never shown");
    expect(r.headings.map((h) => h.id)).toEqual(["after"]);
  });

  it("leaves a reference without a definition as text, and starts numbering afresh each render", async () => {
    const first = await rendered("A[^x] B[^y]\n\n[^y]: Y.");
    expect(first.root.querySelector("p")?.textContent).toBe("A[^x] B1");
    const second = await rendered("C[^z]\n\n[^z]: Z.");
    expect(second.root.querySelector("sup a")?.textContent).toBe("1");
  });

  it("encodes labels in ids; a label with a space is no footnote, as on GitHub", async () => {
    const { root } = await rendered('A[^ü"1]\n\n[^ü"1]: Marked.');
    expect(root.querySelector("sup a")?.id).toBe("footnote-ref-%C3%BC%221");
    expect(root.querySelector("li")?.id).toBe("footnote-%C3%BC%221");
    const spaced = await rendered("A[^a b]\n\n[^a b]: Spaced.");
    expect(spaced.root.querySelector("sup")).toBeNull();
  });
});

describe("GFM basics", () => {
  it("renders task lists, tables, strike-through, bare links and soft breaks", async () => {
    const { root } = await rendered(
      "- [x] done\n- [ ] todo\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n~~gone~~ www.example.org\nline",
    );
    const boxes = Array.from(root.querySelectorAll("li > input[type=checkbox]"));
    expect(boxes.map((b) => [b.hasAttribute("disabled"), b.hasAttribute("checked")])).toEqual([
      [true, true],
      [true, false],
    ]);
    expect(root.querySelectorAll("table td").length).toBe(2);
    expect(root.querySelector("del")?.textContent).toBe("gone");
    expect(root.querySelector("p a")?.getAttribute("href")).toBe("http://www.example.org");
    expect(root.querySelector("br")).toBeNull();
  });

  it("escapeHtml replaces &, < and > and leaves quotes", () => {
    expect(escapeHtml(`<a href="x" title='y'>&amp;</a>`)).toBe(`&lt;a href="x" title='y'&gt;&amp;amp;&lt;/a&gt;`);
  });
});

describe("SVG and MathML names in prose", () => {
  it.each([
    ["under a single root <g> element, then more text", "under a single root <g> element, then more text"],
    ["a <path> b </path> c", "a <path> b </path> c"],
    ["x <math> y", "x <math> y"],
    ["<svg> z and more", "<svg> z and more"],
    ["a <circle/> b", "a <circle/> b"],
  ])("%j keeps its text, the tag shown as written", async (md, text) => {
    const { root } = await rendered(md);
    expect(root.querySelector("p")?.textContent).toBe(text);
    expect(root.querySelector("svg, math, g, path, circle")).toBeNull();
  });

  it("keeps a whole drawing or formula written in a line, and the text around a stray tag block", async () => {
    const { root } = await rendered(
      'An icon <svg viewBox="0 0 2 2" width="8"><circle cx="1" cy="1" r="1"/></svg> and <math><mi>x</mi></math> inline.\n\n<g>\nkept text\n\nafter',
    );
    expect(root.querySelector("p svg circle")).not.toBeNull();
    expect(root.querySelector("p math mi")?.textContent).toBe("x");
    expect(root.textContent).toContain("kept text");
    expect(root.querySelector("g")).toBeNull();
  });
});

describe("nesting past the parser's depth bound", () => {
  it.each([
    ["quotes", `${"> ".repeat(10_000)}deep quoted words\nand a lazy line`],
    ["list items", `${Array.from({ length: 300 }, (_, i) => `${"  ".repeat(i)}- level ${i}`).join("\n")}\n`],
    ["quotes and items on one line", `${"> - ".repeat(200)}x y z`],
  ])("%s: every word stays", async (_kind, md) => {
    const { root } = await rendered(md);
    const words = (s: string) => s.match(/[a-z0-9]+/g) ?? [];
    expect(words(root.textContent ?? "")).toEqual(words(md));
  });
});
