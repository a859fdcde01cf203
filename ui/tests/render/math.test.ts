import { describe, expect, it } from "vitest";
import type { TokenizerThis } from "marked";
import { mathBlock } from "../../src/render/math";
import { rendered } from "./helpers";

// The display-formula rule as a single pattern: what the remembered search must agree with.
const DISPLAY = /^\$\$([\s\S]+?)\$\$(?:\n+|$)/;

function randomText(seed: number, length: number): string {
  const pieces = ["$$", "$", "a", " ", "\n", "\n\n", "x+y"];
  let s = seed;
  let out = "";
  while (out.length < length) {
    s = (s * 1103515245 + 12345) % 2147483648;
    out += pieces[s % pieces.length];
  }
  return out;
}

describe("display formula tokenizer", () => {
  it("agrees with the single pattern at every position of one lexer run", () => {
    const tokenizer = "tokenizer" in mathBlock ? mathBlock.tokenizer : undefined;
    expect(tokenizer).toBeTypeOf("function");
    const tokenize = tokenizer as unknown as (this: TokenizerThis, src: string, tokens: unknown[]) => { raw: string; expr: string } | undefined;
    const context = { lexer: { state: { inBlockquote: false } } } as unknown as TokenizerThis;
    for (let seed = 1; seed <= 200; seed++) {
      const text = randomText(seed, 120);
      const run: unknown[] = [];
      for (let at = 0; at < text.length; at++) {
        const src = text.slice(at);
        const match = DISPLAY.exec(src);
        const token = tokenize.call(context, src, run);
        expect(token && { raw: token.raw, expr: token.expr }, `seed ${seed} at ${at}`).toEqual(
          match ? { raw: match[0], expr: (match[1] ?? "").trim() } : undefined,
        );
      }
    }
  });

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
