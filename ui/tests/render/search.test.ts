// Search: hit lines of the source, marks in the content, clearing, and scrolling to a mark.
import { describe, expect, it, vi } from "vitest";
import { clearHits, findHitLines, highlightHits, scrollToHit } from "../../src/render/search";

const doc = (content: string) => ({ content });

describe("findHitLines", () => {
  const cases: [string, string, { content: string } | null, number[]][] = [
    ["no file open", "a", null, []],
    ["blank search text", "   ", doc("   \n  "), []],
    ["empty search text", "", doc("x"), []],
    ["one line, three occurrences", "a", doc("banana"), [1]],
    ["letter case ignored both ways", "Foo", doc("foo\nFOO\nbar\nfOo"), [1, 2, 4]],
    ["leading space is part of the needle", " foo", doc("foo\n a foo\nxfoo\n foo"), [2, 4]],
    ["trailing space is part of the needle", "foo ", doc("foo\nfoo bar"), [2]],
    ["carriage return stays with its line", "x\r", doc("ax\r\nbx\r\ncx"), [1, 2]],
    ["front matter lines count", "title", doc("---\ntitle: T\n---\n# Body"), [2]],
    ["first and last line", "z", doc("z\n\n\nz"), [1, 4]],
    ["empty lines in between", "q", doc("\n\nq\n\n"), [3]],
    ["needle longer than every line", "abcdef", doc("abc\ndef"), []],
    ["unicode lower-casing", "ÄÖ", doc("äö\nÄÖ\nao"), [1, 2]],
    ["Cyrillic", "привет", doc("ПРИВЕТ мир\nпока"), [1]],
    ["Chinese", "概述", doc("# 概述\n正文\n再次概述"), [1, 3]],
  ];
  it.each(cases)("%s", (_name, text, file, expected) => {
    expect(findHitLines(text, file)).toEqual(expected);
  });

  it("counts 120 hit lines in a long document", () => {
    const content = Array.from({ length: 300 }, (_, i) => (i % 2 === 0 && i < 240 ? `hit ${i}` : `line ${i}`)).join("\n");
    const lines = findHitLines("HIT", doc(content));
    expect(lines).toHaveLength(120);
    expect(lines.slice(0, 3)).toEqual([1, 3, 5]);
    expect(lines.at(-1)).toBe(239);
  });
});

function article(html: string): HTMLElement {
  const el = document.createElement("article");
  el.innerHTML = html;
  return el;
}

function marks(el: Element): string[] {
  return Array.from(el.querySelectorAll("mark.hit"), (m) => m.textContent ?? "");
}

describe("highlightHits", () => {
  const cases: [string, string, string, string[], string][] = [
    ["three marks in banana", "<p>banana</p>", "a", ["a", "a", "a"], "<p>b<mark class=\"hit\">a</mark>n<mark class=\"hit\">a</mark>n<mark class=\"hit\">a</mark></p>"],
    ["non-overlapping occurrences", "<p>aaaa</p>", "aa", ["aa", "aa"], '<p><mark class="hit">aa</mark><mark class="hit">aa</mark></p>'],
    ["odd run leaves a rest", "<p>aaa</p>", "aa", ["aa"], '<p><mark class="hit">aa</mark>a</p>'],
    ["document's own letter case", "<p>Foo FOO foo</p>", "fOO", ["Foo", "FOO", "foo"], '<p><mark class="hit">Foo</mark> <mark class="hit">FOO</mark> <mark class="hit">foo</mark></p>'],
    ["only inside one text node", "<p>fo<b>o</b> foo</p>", "foo", ["foo"], '<p>fo<b>o</b> <mark class="hit">foo</mark></p>'],
    ["text in code and buttons", '<pre><code>let x</code></pre><button>let</button>', "let", ["let", "let"], '<pre><code><mark class="hit">let</mark> x</code></pre><button><mark class="hit">let</mark></button>'],
    ["a leading space in the needle", "<p>a foo</p>", " foo", [" foo"], '<p>a<mark class="hit"> foo</mark></p>'],
    ["nothing found", "<p>abc</p>", "x", [], "<p>abc</p>"],
  ];
  it.each(cases)("%s", (_name, html, text, expectedMarks, expectedHtml) => {
    const el = article(html);
    highlightHits(el, text);
    expect(marks(el)).toEqual(expectedMarks);
    expect(el.innerHTML).toBe(expectedHtml);
  });

  it("shifts the ranges after a character whose lower case is longer", () => {
    // "İ" lower-cases to two code units, so every position after it is one too far.
    const el = article("<p>İab ab</p>");
    highlightHits(el, "ab");
    expect(marks(el)).toEqual(["b ", "b"]);
  });

  it("replaces the marks of an earlier text and unwraps marks written into the document", () => {
    const el = article('<p>one <mark class="hit">two</mark> three</p>');
    highlightHits(el, "three");
    expect(marks(el)).toEqual(["three"]);
    expect(el.innerHTML).toBe('<p>one two <mark class="hit">three</mark></p>');
    highlightHits(el, "one");
    expect(el.innerHTML).toBe('<p><mark class="hit">one</mark> two three</p>');
  });

  it("only clears for a blank text", () => {
    const el = article("<p>a b</p>");
    highlightHits(el, "a");
    highlightHits(el, "  ");
    expect(el.innerHTML).toBe("<p>a b</p>");
    expect(el.querySelector("p")?.childNodes).toHaveLength(1);
  });

  it("marks text inside SVG, style sheets included", () => {
    const el = article('<svg><style>.node{fill:red}</style><text>node</text></svg>');
    highlightHits(el, "node");
    expect(marks(el)).toEqual(["node", "node"]);
    clearHits(el);
    expect(el.innerHTML).toBe("<svg><style>.node{fill:red}</style><text>node</text></svg>");
  });
});

describe("clearHits", () => {
  it("puts the text back and merges it with its neighbours", () => {
    const el = article("<p>banana split</p><p>and a</p>");
    highlightHits(el, "a");
    clearHits(el);
    expect(el.innerHTML).toBe("<p>banana split</p><p>and a</p>");
    expect(Array.from(el.querySelectorAll("p"), (p) => p.childNodes.length)).toEqual([1, 1]);
  });
});

describe("scrollToHit", () => {
  function withMarks(count: number) {
    const root = document.createElement("div");
    root.innerHTML = Array.from({ length: count }, (_, i) => `<p><mark class="hit">m${i}</mark></p>`).join("");
    const calls: string[] = [];
    for (const mark of root.querySelectorAll("mark")) {
      mark.scrollIntoView = vi.fn((options?: boolean | ScrollIntoViewOptions) => {
        calls.push(`${mark.textContent} ${JSON.stringify(options)}`);
      });
    }
    return { root, calls };
  }

  it("scrolls the k-th mark smoothly to the centre", () => {
    const { root, calls } = withMarks(5);
    scrollToHit(2, root);
    expect(calls).toEqual(['m2 {"behavior":"smooth","block":"center"}']);
  });

  it.each([5, 50, -1, 1.5])("does nothing for position %s", (k) => {
    const { root, calls } = withMarks(5);
    scrollToHit(k, root);
    expect(calls).toEqual([]);
  });
});
