// Small documents read as GitHub reads them: the expected HTML is cmark-gfm's own (GitHub's
// engine, run here), compared with ours by structure — element nesting, text and the attributes
// that carry Markdown's meaning. Formulas are no part of cmark-gfm: their cases state GitHub's
// rules directly.
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { rendered } from "./helpers";
import { normaliseHtml } from "./suiteNormalise";

// The extensions github.com turns on.
const CMARK_GFM = [
  "--unsafe",
  "-e",
  "table",
  "-e",
  "strikethrough",
  "-e",
  "autolink",
  "-e",
  "tasklist",
  "-e",
  "footnotes",
  "-e",
  "tagfilter",
];

/** cmark-gfm's HTML for `markdown`. */
function githubHtml(markdown: string): string {
  return execFileSync("cmark-gfm", CMARK_GFM, { input: markdown, encoding: "utf8" });
}

// The elements Markdown itself writes. Any other element comes from raw HTML, which the sanitizer
// may keep or drop: it is unwrapped, its text kept.
const MARKDOWN_ELEMENTS = new Set([
  "p",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "blockquote",
  "ul",
  "ol",
  "li",
  "pre",
  "code",
  "em",
  "strong",
  "del",
  "a",
  "img",
  "br",
  "hr",
  "table",
  "thead",
  "tbody",
  "tr",
  "th",
  "td",
  "input",
]);

// The attributes that carry what the Markdown says; ids, classes and the rest are ours to choose.
const MEANINGFUL_ATTRIBUTES = new Set(["href", "src", "alt", "title", "start", "align", "type", "checked", "disabled"]);

/** The structure of an HTML fragment, in the suites' canonical form. */
function structure(html: string): string {
  const root = document.createElement("div");
  root.innerHTML = normaliseHtml(html);
  for (const el of Array.from(root.querySelectorAll("*")).reverse()) {
    if (!MARKDOWN_ELEMENTS.has(el.localName)) {
      el.replaceWith(...Array.from(el.childNodes));
      continue;
    }
    for (const attr of Array.from(el.attributes))
      if (!MEANINGFUL_ATTRIBUTES.has(attr.name)) el.removeAttribute(attr.name);
  }
  return normaliseHtml(root.innerHTML);
}

interface Case {
  name: string;
  md: string;
}

const CASES: Case[] = [
  {
    name: "a lazy line after a nested item's second paragraph stays in the list",
    md: "* a\n    * b\n\n        c\nd\n\n* e\n",
  },
  {
    name: "a backslash break three lists deep, its next line not indented",
    md: "* Install\n    * Linux\n        * Debian: run `make`\\\nthen restart\n        * Fedora\n    * macOS\n* Configure\n\nSee the *docs* for more.\n",
  },
  {
    name: "an item indented past its list's marker but short of the item's content is a sibling, not code",
    md: "- Fruit\n    - apple\n     - pear\n- Veg\n",
  },
  {
    name: "a wide ordered marker: a bullet short of its content starts a list of its own",
    md: "10. Tenth step\n   - detail\n11. Eleventh step\n",
  },
  { name: "a lone backtick in link text", md: "[a ` b](c.html)\n" },
  { name: "a lone backtick in an image's alt text", md: "![x ` y](p.png)\n" },
  {
    name: "version pins are not e-mail addresses, an address is",
    md: "Install name@1.2.3 or pkg@^2.0.0; write to me@example.com.\n",
  },
  {
    name: "a table with an escaped pipe inside inline code",
    md: "| Option | Values |\n| :--- | ---: |\n| `--mode a\\|b` | 2 |\n| `--quiet` | 0 |\n",
  },
  { name: "a task list", md: "- [ ] write tests\n- [x] read the docs\n" },
  { name: "strike-through", md: "The ~~old~~ new way.\n" },
  { name: "an autolink literal", md: "See www.example.com for details.\n" },
  { name: "nested block quotes", md: "> outer\n>\n> > inner\n> > lazy\n>\n> outer again\n" },
  {
    name: "a setext heading right after a paragraph takes the paragraph",
    md: "This tool reads files.\nUsage\n-----\n\nRun it.\n",
  },
];

describe("GitHub's reading of minimal forms", () => {
  it.each(CASES)("$name", async ({ md }) => {
    const { html } = await rendered(md);
    expect(structure(html)).toBe(structure(githubHtml(md)));
  });
});

interface MathCase {
  md: string;
  inline: number;
  display: number;
  /** The text of each code span, in order. */
  code?: string[];
}

// GitHub's formula rules: a code span binds tighter than "$"; "$" before a digit or a space opens nothing.
const MATH_CASES: MathCase[] = [
  { md: "$2 and `output` and `i=$(( i+1 ))`\n", inline: 0, display: 0, code: ["output", "i=$(( i+1 ))"] },
  { md: "a $x `b$` c\n", inline: 0, display: 0, code: ["b$"] },
  { md: "The script takes $1 as its path and defaults to $(pwd).\n", inline: 0, display: 0 },
  { md: "a $ b $ c\n", inline: 0, display: 0 },
  { md: "Let $x$ be given.\n", inline: 1, display: 0 },
  { md: "$$\nE=mc^2\n$$\n", inline: 0, display: 1 },
];

describe("GitHub's reading of formulas", () => {
  it.each(MATH_CASES)("$md", async ({ md, inline, display, code }) => {
    const { root } = await rendered(md);
    expect(root.querySelectorAll(".math-block > .katex-display").length).toBe(display);
    expect(root.querySelectorAll(".katex").length - display).toBe(inline);
    if (code) expect(Array.from(root.querySelectorAll("code"), (c) => c.textContent)).toEqual(code);
    // Where nothing opens, the dollar signs are shown as written.
    if (inline + display === 0) expect(root.textContent?.trim()).toBe(md.replaceAll("`", "").trim());
  });
});
