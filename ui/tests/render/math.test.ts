import { describe, expect, it } from "vitest";
import { rendered } from "./helpers";

describe("display formulas", () => {
  it.each([
    ["> $$\n> a\n> $$", "blockquote > .math-block"],
    ["- $$\n  a\n  $$", "li > .math-block"],
    ["Ref[^1]\n\n[^1]: $$\n    a\n    $$", "#footnote-1 .math-block"],
  ])("works inside nested blocks: %j", async (md, selector) => {
    const { root } = await rendered(md);
    expect(root.querySelector(selector)).not.toBeNull();
  });
});

describe("renderMath's memory of recent formulas", () => {
  it("gives a formula the same HTML again, and keeps display and inline apart", async () => {
    const { renderMath } = await import("../../src/render/math");
    const inline = renderMath("\\frac{a}{b}", false);
    const display = renderMath("\\frac{a}{b}", true);
    expect(display).not.toBe(inline);
    expect(display).toContain("katex-display");
    expect(inline).not.toContain("katex-display");
    expect(renderMath("\\frac{a}{b}", false)).toBe(inline);
    expect(renderMath("\\frac{a}{b}", true)).toBe(display);
  });

  it("lets no definition of one formula reach the next", async () => {
    const { renderMath } = await import("../../src/render/math");
    const defined = renderMath("\\gdef\\qxnew{ZZ} \\qxnew", false);
    expect(defined).toContain("ZZ");
    // Undefined again: KaTeX shows the command's own name, not "ZZ".
    const later = renderMath("\\qxnew", false);
    expect(later).not.toContain("ZZ");
    expect(later).toContain("qxnew");
  });
});

describe("equation numbers", () => {
  it("are written in document order across formulas, rows of an align included", async () => {
    const { root } = await rendered(
      "$$\n\\begin{align}a&=b\\\\c&=d\\end{align}\n$$\n\ntext\n\n$$\n\\begin{equation}E=mc^2\\end{equation}\n$$\n\n$$x$$",
    );
    expect(Array.from(root.querySelectorAll(".eqn-num"), (n) => n.getAttribute("data-eqn"))).toEqual(["1", "2", "3"]);
  });
});
