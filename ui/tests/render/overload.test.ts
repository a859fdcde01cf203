import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { renderMarkdown } from "../../src/render";
import { findOverload, LIMITS } from "../../src/render/overload";
import { mayBeSetextHeading } from "../../src/render/setext";
import { rendered } from "./helpers";
import { say } from "../../src/i18n";

const nestedList = (depth: number): string =>
  Array.from({ length: depth }, (_, i) => `${"  ".repeat(i)}- level ${i}`).join("\n") + "\n";
const yamlAnchors = (lines: number): string =>
  Array.from({ length: lines }, (_, i) => `k${i + 1}: &a${i + 1} [*a${i}]`).join("\n") + "\n";

// The shapes that froze the window, and each just past the limit that turns it away.
const OVERLOADED: [string, string, "nesting" | "marks" | "inline"][] = [
  ["50,000 [ then ]", "[".repeat(50_000) + "]".repeat(50_000), "nesting"],
  ["[a]( nested 20,000 deep", "[a](".repeat(20_000), "nesting"],
  ["*a repeated 40,000 times", "*a ".repeat(40_000), "marks"],
  ["12,000 lines of YAML anchors", yamlAnchors(12_000), "marks"],
  ["a 1,000-level list", nestedList(1_000), "nesting"],
  ["10,000 nested quotes", "> ".repeat(10_000) + "x", "nesting"],
  ["quotes and list items nested on one line", "> - ".repeat(40) + "x", "nesting"],
  ["5,000 nested emphasis pairs", "*_".repeat(5_000) + "x" + "_*".repeat(5_000), "nesting"],
  ["a list one level too deep", nestedList(LIMITS.containerDepth + 2), "nesting"],
  ["one bracket too many", "(".repeat(LIMITS.bracketDepth + 1), "nesting"],
  ["one emphasis run too many", "*a ".repeat(LIMITS.delimiterRuns + 1), "marks"],
  ["$a repeated 200,000 times", "$a ".repeat(200_000), "inline"],
];

// Real shapes near the limits that must render as usual.
const WITHIN: [string, string][] = [
  ["a list at the depth limit", nestedList(LIMITS.containerDepth - 1)],
  ["brackets at the limit", "(".repeat(LIMITS.bracketDepth)],
  ["emphasis runs at the limit", "*a ".repeat(LIMITS.delimiterRuns)],
  ["the same runs split into paragraphs", ("*a ".repeat(600) + "\n\n").repeat(4)],
  ["the same runs as list items", "- *a* b\n".repeat(3_000)],
  ["the same runs as table rows", "| a | b |\n|---|---|\n" + "| *x* | **y** |\n".repeat(3_000)],
  ["stars and brackets inside fenced code", "```c\n" + "int *p = a[(*q)];\n".repeat(5_000) + "```\n"],
  ["a thematic break of 200 stars", "*".repeat(200)],
  ["quotes 50 deep", "> ".repeat(50) + "x"],
  ["a 60 KB paragraph of prose with prices and links", "Pay $5 or $10 at [the shop](https://e.com) now! ".repeat(1_200)],
];

// A README of the usual kind, with every feature near its real-world extreme.
const README = [
  "# Project",
  "",
  "Costs $5 and $10, or $15 with support; $20 for teams. A *long* paragraph with **bold**, _italic_, ~~struck~~ ".repeat(40),
  "",
  nestedList(10),
  Array.from({ length: 200 }, (_, i) => `[link ${i}](https://example.com/${i}) (see [note](#n${i}))`).join(", "),
  "",
  "> [!NOTE]",
  "> > nested quote with `code` and $x^2$",
  "",
  "Setext heading",
  "==============",
  "",
  "| a | b |\n|---|---|\n| *1* | 2 |",
].join("\n");

describe("overloaded documents", () => {
  it.each(OVERLOADED)("%s: shown as escaped plain text with the reason", async (_, text, kind) => {
    const r = await rendered(text);
    expect(r.fallback).toMatchObject({ kind });
    expect(r.root.children).toHaveLength(1);
    expect(r.root.firstElementChild?.tagName).toBe("PRE");
    expect(r.root.textContent).toBe(text);
    expect(r.diagnostics.map((d) => [d.severity, say("zh", d.message)])).toEqual([
      ["error", expect.stringContaining("已按纯文本显示")],
    ]);
  });

  it.each(WITHIN)("%s: rendered by the parser", (_, text) => {
    expect(findOverload(text)).toBeNull();
  });

  it("keeps real documents rendering exactly as before", async () => {
    for (const text of [README, readFileSync(path.resolve(__dirname, "../../../samples/sample.md"), "utf8")]) {
      expect(findOverload(text)).toBeNull();
      const r = await rendered(text);
      expect(r.fallback).toBeUndefined();
    }
    const r = await rendered(README);
    expect(r.root.querySelectorAll("ul ul ul ul ul ul ul ul ul ul li")).toHaveLength(1);
    expect(r.root.querySelectorAll("a[href^='https://example.com/']")).toHaveLength(200);
    expect(r.root.querySelectorAll(".katex")).toHaveLength(1);
    expect(r.root.textContent).toContain("Costs $5 and $10, or $15 with support; $20 for teams.");
    expect(r.headings.map((h) => h.text)).toEqual(["Project", "Setext heading"]);
  });
});

describe("the setext look-ahead", () => {
  it.each([
    ["Title\n=====", true],
    ["two\nlines\n---", true],
    ["under\n   ===  \nmore", true],
    ["first paragraph\n\nsecond\n---", false],
    ["no underline at all", false],
    ["blank line with spaces\n \t\n===", false],
    ["four spaces are code\n    ===", false],
  ] as const)("%j → %s", (src, expected) => {
    expect(mayBeSetextHeading(src)).toBe(expected);
  });

  it("leaves paragraphs that continue past a hyphen line to the parser", async () => {
    const r = await renderMarkdown("a\n- b\n---\n\nc\nd\n---");
    expect(r.html).toContain("<h2");
    expect(r.html).toContain("<li>");
  });
});
