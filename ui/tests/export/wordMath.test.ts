// Formulas as Word equations: real KaTeX output converted to Office Math, read back from the packed file.
import katex from "katex";
import { describe, expect, it } from "vitest";
import { all, attr, convertHtml, describeBlock, fakeDeps, first, TINY_PNG } from "./wordXml";

const typeset = (tex: string, displayMode: boolean) =>
  katex.renderToString(tex, { displayMode, throwOnError: false, strict: false, output: "htmlAndMathml" });
const block = (tex: string) => `<div class="math-block">${typeset(tex, true)}</div>`;

/** The m:val of every descendant `name`, in order. */
const vals = (el: Element, name: string) => all(el, name).map((e) => e.getAttribute("m:val"));
/** The text of the equation's runs. */
const mathText = (el: Element) =>
  all(el, "m:t")
    .map((t) => t.textContent ?? "")
    .join("");

describe("display formulas become Word equations", () => {
  const cases: { tex: string; kinds: string[]; text?: string; values?: Record<string, (string | null)[]> }[] = [
    { tex: "e^{i\\pi}+1=0", kinds: ["m:sSup"], text: "eiπ+1=0" },
    { tex: "\\frac{a}{b}", kinds: ["m:f", "m:num", "m:den"], values: { "m:type": [] } },
    {
      tex: "\\binom{n}{k}",
      kinds: ["m:d", "m:f"],
      values: { "m:type": ["noBar"], "m:begChr": ["("], "m:endChr": [")"] },
    },
    { tex: "\\sqrt{x}", kinds: ["m:rad"], values: { "m:degHide": ["1"] } },
    { tex: "\\sqrt[3]{x}", kinds: ["m:rad", "m:deg"], text: "3x", values: { "m:degHide": [] } },
    { tex: "x_i^2", kinds: ["m:sSubSup"] },
    { tex: "a_{n+1}", kinds: ["m:sSub"] },
    { tex: "\\sum_{i=1}^n i^2", kinds: ["m:nary", "m:sSup"], values: { "m:chr": ["∑"], "m:limLoc": ["undOvr"] } },
    { tex: "\\int_0^1 x\\,dx", kinds: ["m:nary"], values: { "m:chr": ["∫"], "m:limLoc": ["subSup"] } },
    { tex: "\\prod_{k} a_k = P", kinds: ["m:nary"], values: { "m:chr": ["∏"], "m:supHide": ["1"] } },
    { tex: "\\hat{x}+\\bar{y}+\\vec{v}", kinds: ["m:acc"], values: { "m:chr": ["\u0302", "\u0305", "\u20d7"] } },
    { tex: "\\overline{ab}+\\underline{c}", kinds: ["m:bar"], values: { "m:pos": ["top", "bot"] } },
    { tex: "\\overbrace{a+b}^{n}", kinds: ["m:groupChr", "m:limUpp"], values: { "m:chr": ["⏞"] } },
    { tex: "\\lim_{x\\to 0}\\sin x", kinds: ["m:limLow", "m:func", "m:fName"], text: "limx→0sinx" },
    {
      tex: "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}",
      kinds: ["m:d", "m:m", "m:mr"],
      values: { "m:begChr": ["("], "m:endChr": [")"], "m:mcJc": ["center", "center"] },
    },
    // Plain brackets pair up as delimiters (LibreOffice shows a lone one as "¿"), scripts on the closer going on the pair.
    {
      tex: "[\\varepsilon_1,\\dots,\\varepsilon_N]^\\top",
      kinds: ["m:sSup", "m:d", "m:sSub"],
      values: { "m:begChr": ["["], "m:endChr": ["]"] },
    },
    { tex: "\\log(e^x+e^y)", kinds: ["m:func", "m:d"], values: { "m:begChr": ["("], "m:endChr": [")"] } },
    {
      tex: "[a, b) \\cup (c(d))",
      kinds: ["m:d"],
      values: { "m:begChr": ["[", "(", "("], "m:endChr": [")", ")", ")"] },
    },
    { tex: "x) + (y", kinds: ["m:d"], values: { "m:begChr": ["", "("], "m:endChr": [")", ""] } },
    {
      tex: "\\begin{bmatrix}1\\\\2\\\\3\\end{bmatrix}",
      kinds: ["m:d", "m:m"],
      values: { "m:begChr": ["["], "m:endChr": ["]"] },
    },
    {
      tex: "\\begin{vmatrix}a&b\\\\c&d\\end{vmatrix}",
      kinds: ["m:d", "m:m"],
      values: { "m:begChr": ["|"], "m:endChr": ["|"] },
    },
    {
      tex: "f(x)=\\begin{cases}1&x>0\\\\0&\\text{otherwise}\\end{cases}",
      kinds: ["m:d", "m:m", "m:nor"],
      values: { "m:begChr": ["(", "{"], "m:endChr": [")", ""], "m:mcJc": ["left", "left"] },
    },
    { tex: "\\begin{aligned}a&=b\\\\c&=d\\end{aligned}", kinds: ["m:m"], values: { "m:mcJc": ["right", "left"] } },
    { tex: "\\left(\\frac{a}{b}\\right)+1", kinds: ["m:d", "m:f"], values: { "m:begChr": ["("], "m:endChr": [")"] } },
    {
      tex: "\\left\\langle a \\middle| b\\right\\rangle",
      kinds: ["m:d"],
      values: { "m:begChr": ["⟨"], "m:sepChr": ["|"], "m:endChr": ["⟩"] },
    },
    { tex: "\\mathbf{A}x", kinds: ["m:sty"], values: { "m:sty": ["b"] }, text: "Ax" },
    { tex: "\\mathbb{R}^n\\mathcal{L}\\mathfrak{g}", kinds: ["m:sSup"], text: "ℝnℒ𝔤" },
    { tex: "\\phantom{x}y", kinds: ["m:phant"], values: { "m:show": ["0"] } },
    { tex: "\\boxed{x}", kinds: ["m:borderBox"] },
    { tex: "a\\quad b", kinds: ["m:r"], text: "a\u2003b" },
  ];
  for (const c of cases) {
    it(`${c.tex} → ${c.kinds.join(", ")}`, async () => {
      const { body } = await convertHtml(block(c.tex));
      expect(body).toHaveLength(1);
      const p = body[0];
      expect(first(p, "w:drawing")).toBeNull();
      const para = first(p, "m:oMathPara");
      expect(para).not.toBeNull();
      expect(all(p, "m:oMath")).toHaveLength(1);
      const names = new Set(all(p, "*").map((e) => e.tagName));
      for (const kind of c.kinds) expect(names, kind).toContain(kind);
      if (c.text !== undefined) expect(mathText(p)).toBe(c.text);
      for (const [name, expected] of Object.entries(c.values ?? {})) expect(vals(p, name), name).toEqual(expected);
    });
  }

  it("the matrix rows hold the cells in order, each row as wide as the matrix", async () => {
    const { body } = await convertHtml(block("\\begin{pmatrix}1&2&3\\\\4&5&6\\end{pmatrix}"));
    const rows = all(body[0], "m:mr");
    expect(rows.map((r) => Array.from(r.children).map(mathText))).toEqual([
      ["1", "2", "3"],
      ["4", "5", "6"],
    ]);
    expect(all(body[0], "m:mc")).toHaveLength(3);
  });

  it("the fraction's numerator and denominator hold their own parts", async () => {
    const { body } = await convertHtml(block("\\frac{x+1}{y^2}"));
    const f = first(body[0], "m:f");
    expect(f && mathText(first(f, "m:num") ?? f)).toBe("x+1");
    const den = f && first(f, "m:den");
    expect(den && first(den, "m:sSup")).not.toBeNull();
  });

  it("the n-ary body is what follows the operator up to the relation", async () => {
    const { body } = await convertHtml(block("\\sum_{i=1}^{n} a_i = S"));
    const nary = first(body[0], "m:nary");
    const e = nary && Array.from(nary.children).find((c) => c.tagName === "m:e");
    expect(e && mathText(e)).toBe("ai");
    expect(mathText(body[0]).endsWith("=S")).toBe(true);
  });

  it("a coloured part keeps its colour on its runs only", async () => {
    const { body } = await convertHtml(block("a+{\\color{red} x}"));
    const coloured = all(body[0], "m:r").map((r) => [mathText(r), attr(r, "w:color", "w:val")]);
    expect(coloured).toEqual([
      ["a", null],
      ["+", null],
      ["x", "FF0000"],
    ]);
  });

  it("a line break outside an environment starts a second equation in the same block", async () => {
    const { body } = await convertHtml(block("a=1\\\\b=2"));
    expect(all(body[0], "m:oMath").map(mathText)).toEqual(["a=1", "b=2"]);
  });

  it("the equation is centred with 120 before and after, and asks for no picture", async () => {
    const captured: Element[] = [];
    const { body } = await convertHtml(block("x^2"), fakeDeps({ capture: { url: TINY_PNG, w: 10, h: 10 }, captured }));
    expect(captured).toEqual([]);
    expect(attr(body[0], "w:jc", "w:val")).toBe("center");
    expect([attr(body[0], "w:spacing", "w:before"), attr(body[0], "w:spacing", "w:after")]).toEqual(["120", "120"]);
  });

  it("a formula KaTeX could not read is still pictured", async () => {
    const captured: Element[] = [];
    const { body } = await convertHtml(
      block("\\frac{a"),
      fakeDeps({ capture: { url: TINY_PNG, w: 10, h: 10 }, captured }),
    );
    expect(captured.map((e) => e.className)).toEqual(["math-block"]);
    expect(body.map(describeBlock)).toEqual(["p::[picture]"]);
  });

  it("MathML the converter does not know is pictured", async () => {
    const html =
      '<div class="math-block"><span class="katex"><span class="katex-mathml"><math><semantics><mrow><mi>a</mi><mglyph src="x.png"/></mrow></semantics></math></span></span></div>';
    const { body } = await convertHtml(html, fakeDeps({ capture: { url: TINY_PNG, w: 10, h: 10 } }));
    expect(body.map(describeBlock)).toEqual(["p::[picture]"]);
  });
});

describe("inline formulas become Word equations in the text", () => {
  it("puts an m:oMath between the text runs, without the glyphs' text", async () => {
    const { body } = await convertHtml(`<p>Euler: ${typeset("e^{i\\pi}+1=0", false)} holds.</p>`);
    const p = body[0];
    expect(all(p, "m:oMath")).toHaveLength(1);
    expect(first(p, "m:oMathPara")).toBeNull();
    expect(first(p, "m:sSup")).not.toBeNull();
    expect(mathText(p)).toBe("eiπ+1=0");
    // The paragraph's own text runs hold only the words around the formula.
    const words = all(p, "w:t")
      .filter((t) => t.parentElement?.tagName === "w:r")
      .map((t) => t.textContent);
    expect(words).toEqual(["Euler: ", " holds."]);
    const children = Array.from(p.children).map((c) => c.tagName);
    expect(children.indexOf("m:oMath")).toBeGreaterThan(children.indexOf("w:r"));
    expect(children.lastIndexOf("w:r")).toBeGreaterThan(children.indexOf("m:oMath"));
  });

  it("a limit's scripts in running text are limits under and over it; a logarithm's base stays a subscript", async () => {
    const cases: [tex: string, name: string, kind: string][] = [
      ["\\lim_{n\\to\\infty} a_n", "lim", "m:limLow"],
      ["\\max_i a_i", "max", "m:limLow"],
      ["\\log_2 x", "log", "m:sSub"],
      ["\\sin^2 x", "sin", "m:sSup"],
    ];
    for (const [tex, name, kind] of cases) {
      const { body } = await convertHtml(`<p>${typeset(tex, false)}</p>`);
      const fName = first(body[0], "m:fName");
      expect(fName && Array.from(fName.children, (c) => c.tagName), tex).toEqual([kind]);
      expect(fName && mathText(fName).startsWith(name), tex).toBe(true);
    }
  });

  it("keeps the visible text of a formula whose MathML is missing", async () => {
    const { body } = await convertHtml(`<p>Bad ${typeset("\\frac{", false)}</p>`);
    expect(first(body[0], "m:oMath")).toBeNull();
    expect(
      all(body[0], "w:t")
        .map((t) => t.textContent)
        .join(""),
    ).toBe("Bad \\frac{");
  });
});
