import { Lexer } from "marked";
import { describe, expect, it } from "vitest";
import { anchoredRule, anchorParserRules, anchorsWholePattern } from "../../src/render/anchoredRules";
import { renderMarkdown } from "../../src/render";

describe("anchored parser rules", () => {
  it.each([
    ["^abc", true],
    ["^(?:a|b)c", true],
    ["^[|]x", true],
    ["^a\\|b", true],
    ["^a|b", false],
    ["abc", false],
    ["(?:^a)", false],
  ])("%s anchors the whole pattern: %s", (source, whole) => {
    expect(anchorsWholePattern(source)).toBe(whole);
  });

  it("matches exactly what the original rule matches, at the start only, again and again", () => {
    const original = /^ {0,3}(-{3,})(?:\n+|$)/;
    const twin = anchoredRule(original);
    expect(twin).not.toBe(original);
    expect(twin.sticky).toBe(true);
    for (const text of ["---\nrest", "text\n---\n", "  ----", "", "x---"]) {
      expect(twin.exec(text)?.[0] ?? null).toBe(original.exec(text)?.[0] ?? null);
      // A previous success must not move the next search.
      expect(twin.exec(text)?.[0] ?? null).toBe(original.exec(text)?.[0] ?? null);
      expect(twin.test(text)).toBe(original.test(text));
    }
  });

  it("leaves unanchored, alternated, global and multi-line rules alone", () => {
    for (const rule of [/a/, /^a|b/, /^a/g, /^a/m]) expect(anchoredRule(rule)).toBe(rule);
  });

  it("leaves the parser's output unchanged", async () => {
    const before = Lexer.lex("# h\n\n- a\n- b\n\n> q\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\ntext *em* `c`\n");
    anchorParserRules();
    const after = Lexer.lex("# h\n\n- a\n- b\n\n> q\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\ntext *em* `c`\n");
    expect(JSON.stringify(after)).toBe(JSON.stringify(before));
    expect(Lexer.rules.block.gfm.hr.sticky).toBe(true);
    expect((await renderMarkdown("a\n\n---\n\nb")).html).toContain("<hr>");
  });
});
