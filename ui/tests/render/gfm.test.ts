// The GFM extensions through the viewer's pipeline: our own cases, each with the HTML a GFM
// renderer writes for it (compared after the suite normalisation, see suiteNormalise.ts).
import { describe, expect, it } from "vitest";
import { renderMarkdown } from "../../src/render";
import { rendered } from "./helpers";
import { lostWords, normaliseHtml } from "./suiteNormalise";

interface Case {
  name: string;
  md: string;
  html: string;
}

const TABLES: Case[] = [
  {
    name: "alignment from the delimiter row",
    md: "| Name | Qty | Note |\n| :--- | ---: | :-: |\n| pear | 3 | ok |",
    html:
      '<table><thead><tr><th align="left">Name</th><th align="right">Qty</th><th align="center">Note</th></tr></thead>' +
      '<tbody><tr><td align="left">pear</td><td align="right">3</td><td align="center">ok</td></tr></tbody></table>',
  },
  {
    name: "short rows are filled, long rows cut",
    md: "| a | b |\n|---|---|\n| 1 |\n| 2 | 3 | 4 |",
    html: "<table><thead><tr><th>a</th><th>b</th></tr></thead><tbody><tr><td>1</td><td></td></tr><tr><td>2</td><td>3</td></tr></tbody></table>",
  },
  {
    name: "escaped pipes, also inside code",
    md: "| code | text |\n|---|---|\n| `a \\| b` | x \\| y |",
    html: "<table><thead><tr><th>code</th><th>text</th></tr></thead><tbody><tr><td><code>a | b</code></td><td>x | y</td></tr></tbody></table>",
  },
  {
    name: "inline content in cells, and the table ends at a blank line",
    md: "| h |\n|---|\n| *em* **st** [l](https://x.org) |\n\nafter",
    html: '<table><thead><tr><th>h</th></tr></thead><tbody><tr><td><em>em</em> <strong>st</strong> <a href="https://x.org">l</a></td></tr></tbody></table><p>after</p>',
  },
  {
    name: "a head without body rows",
    md: "| only head |\n|---|",
    html: "<table><thead><tr><th>only head</th></tr></thead></table>",
  },
  {
    name: "a delimiter row whose cells do not match the head is no table",
    md: "| one | two |\n| --- |\n| x | y |",
    html: "<p>| one | two |\n| --- |\n| x | y |</p>",
  },
];

const STRIKETHROUGH: Case[] = [
  { name: "two tildes and one", md: "~~gone~~ and ~one~", html: "<p><del>gone</del> and <del>one</del></p>" },
  { name: "three tildes are no strike-through", md: "a ~~~three~~~ b", html: "<p>a ~~~three~~~ b</p>" },
  { name: "tildes before a space do not open", md: "~~ spaced ~~", html: "<p>~~ spaced ~~</p>" },
  { name: "nested with emphasis", md: "~~a *b* c~~", html: "<p><del>a <em>b</em> c</del></p>" },
];

const TASK_LISTS: Case[] = [
  {
    name: "checked, unchecked, capital X, and brackets without a space",
    md: "- [x] done\n- [ ] todo\n- [X] big\n- [] plain",
    html:
      '<ul><li><input checked="" disabled="" type="checkbox"> done</li><li><input disabled="" type="checkbox"> todo</li>' +
      '<li><input checked="" disabled="" type="checkbox"> big</li><li>[] plain</li></ul>',
  },
  {
    name: "in an ordered list",
    md: "1. [x] first",
    html: '<ol><li><input checked="" disabled="" type="checkbox"> first</li></ol>',
  },
];

const AUTOLINKS: Case[] = [
  {
    name: "www., http(s) and e-mail literals, trailing punctuation left out",
    md: "See www.example.org/path?q=1. Or https://example.com/a_(b), or x@y.example.com.",
    html:
      '<p>See <a href="http://www.example.org/path?q=1">www.example.org/path?q=1</a>. Or ' +
      '<a href="https://example.com/a_(b)">https://example.com/a_(b)</a>, or <a href="mailto:x@y.example.com">x@y.example.com</a>.</p>',
  },
  {
    name: "balanced parentheses stay, an unbalanced one goes",
    md: "(www.example.org/a(b)c) www.example.org/x)",
    html: '<p>(<a href="http://www.example.org/a(b)c">www.example.org/a(b)c</a>) <a href="http://www.example.org/x">www.example.org/x</a>)</p>',
  },
  {
    name: "an entity-like ending is left out",
    md: "www.example.org/x&hl; end",
    html: '<p><a href="http://www.example.org/x">www.example.org/x</a>&amp;hl; end</p>',
  },
  {
    name: "angle-bracket autolinks that the viewer opens",
    md: "<https://example.org/a?b=1&c> <MAILTO:me@example.org>",
    html: '<p><a href="https://example.org/a?b=1&amp;c">https://example.org/a?b=1&amp;c</a> <a href="MAILTO:me@example.org">MAILTO:me@example.org</a></p>',
  },
  {
    name: "other schemes are text, not links to nowhere",
    md: "<irc://chat.example.org> <ftp://files.example.org/y> <javascript:alert(1)> xmpp:me@example.org",
    html: "<p>irc://chat.example.org ftp://files.example.org/y javascript:alert(1) xmpp:me@example.org</p>",
  },
  {
    name: "no literal inside code or links",
    md: "`www.example.org` [www.example.org](https://other.example.org)",
    html: '<p><code>www.example.org</code> <a href="https://other.example.org">www.example.org</a></p>',
  },
];

const FILTERED = [
  "title",
  "textarea",
  "style",
  "xmp",
  "iframe",
  "noembed",
  "noframes",
  "script",
  "plaintext",
  "template",
];

const TAG_FILTER: Case[] = [
  ...FILTERED.map((tag) => ({
    name: `<${tag}> in prose is text and hides nothing`,
    md: `The <${tag}> tag is explained here.\n\n## Next\n\nStill here.`,
    html: `<p>The &lt;${tag}&gt; tag is explained here.</p><h2>Next</h2><p>Still here.</p>`,
  })),
  {
    name: "in an HTML block, with closing tags, attributes and any case",
    md: '<div>\n<TITLE>a</TITLE> <xmp>x</xmp> <iframe\nsrc="x"> </Script>\n</div>',
    html: '<div>&lt;TITLE&gt;a&lt;/TITLE&gt; &lt;xmp&gt;x&lt;/xmp&gt; &lt;iframe\nsrc="x"&gt; &lt;/Script&gt;</div>',
  },
  {
    name: "a type-1 HTML block opened by a filtered tag",
    md: "<script>\nlet x = 1;\n</script>\nafter",
    html: "&lt;script&gt;\nlet x = 1;\n&lt;/script&gt;\n<p>after</p>",
  },
  {
    name: "other tags, and names that only start like a filtered one, stay HTML",
    md: "<b>bold</b> <titles>t</titles> <scripted>s</scripted>",
    html: "<p><b>bold</b> <titles>t</titles> <scripted>s</scripted></p>",
  },
  {
    name: "code spans and blocks are escaped once, not filtered again",
    md: "`<title>`\n\n```\n<script>x</script>\n```\n\n    <style>s</style>",
    html: "<p><code>&lt;title&gt;</code></p><pre><code>&lt;script&gt;x&lt;/script&gt;\n</code></pre><pre><code>&lt;style&gt;s&lt;/style&gt;\n</code></pre>",
  },
];

describe.each([
  ["tables", TABLES],
  ["strike-through", STRIKETHROUGH],
  ["task lists", TASK_LISTS],
  ["autolinks", AUTOLINKS],
  ["the tag filter", TAG_FILTER],
])("GFM %s", (_name, cases) => {
  it.each(cases)("$name", async ({ md, html }) => {
    const ours = (await renderMarkdown(md)).html;
    expect(normaliseHtml(ours)).toBe(normaliseHtml(html));
    expect(lostWords(html, ours)).toEqual([]);
  });
});

describe("a stray tag in prose", () => {
  it("leaves the later sections in the page and the outline", async () => {
    const md =
      "# Guide\n\nThe tag <title> is used in the head.\n\n## Textarea\n\nAn unclosed <textarea> here, and <style>.\n\n## Last\n\nThe end.";
    const r = await rendered(md);
    expect(r.headings.map((h) => h.text)).toEqual(["Guide", "Textarea", "Last"]);
    expect(Array.from(r.root.querySelectorAll("h1, h2")).map((h) => h.textContent)).toEqual([
      "Guide",
      "Textarea",
      "Last",
    ]);
    expect(r.root.textContent).toContain("The tag <title> is used in the head.");
    expect(r.root.textContent).toContain("An unclosed <textarea> here, and <style>.");
    expect(r.root.textContent).toContain("The end.");
    expect(r.root.querySelector("title, textarea, style")).toBeNull();
  });

  it("opening an HTML block that never closes, shows the rest of the document as its text", async () => {
    // CommonMark: a line starting with <style> (or <script>, <textarea>, <pre>) opens an HTML
    // block that runs to its closing tag or the end of the document, Markdown unread.
    const r = await rendered("# Guide\n\n<style>\n\n## Later\n\nThe end.");
    expect(r.headings.map((h) => h.text)).toEqual(["Guide"]);
    expect(r.root.textContent).toContain("<style>");
    expect(r.root.textContent).toContain("## Later");
    expect(r.root.textContent).toContain("The end.");
  });
});
