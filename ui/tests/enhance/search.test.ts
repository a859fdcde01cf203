// Search: hit lines of the source, marks in the content, clearing, and scrolling to a mark.
import { describe, expect, it, vi } from "vitest";
import {
  clearHits,
  findOccurrences,
  firstHitFrom,
  hitContext,
  highlightHits as highlightQuery,
  markCurrentHit,
  highlightHitsNearFirst,
  nearFirstOrder,
  scrollToHit,
  shownRange,
  type SearchQuery,
} from "../../src/enhance/search";

// Most cases search a bare text, letter case ignored.
const highlightHits = (el: HTMLElement, text: string | SearchQuery) =>
  highlightQuery(el, typeof text === "string" ? q(text) : text);

const q = (text: string, matchCase = false, wholeWord = false) => ({ text, matchCase, wholeWord });

describe("findOccurrences", () => {
  // [case, text, query, the occurrences found]
  const cases: [string, string, ReturnType<typeof q>, string[]][] = [
    ["blank query", "a b", q("  "), []],
    ["letter case ignored", "Foo FOO foo", q("fOO"), ["Foo", "FOO", "foo"]],
    ["letter case compared", "Foo FOO foo", q("foo", true), ["foo"]],
    ["no overlapping", "aaaa", q("aa"), ["aa", "aa"]],
    ["whole words only", "cat catalog bobcat cat.", q("cat", false, true), ["cat", "cat"]],
    ["whole words of two words", "a new day; renew daytime", q("new day", false, true), ["new day"]],
    ["a word's edge at a digit or underscore", "x1 x x_ x", q("x", false, true), ["x", "x"]],
    ["an edge that is not a letter needs no boundary", "a-b a-bc", q("a-", false, true), ["a-", "a-"]],
    ["whole words in Chinese", "再次概述概述", q("概述", false, true), ["概述", "概述"]],
    ["Japanese kana", "テスト、てすと", q("テスト"), ["テスト"]],
    ["Hangul words have spaces", "검색 검색어", q("검색", false, true), ["검색"]],
    ["Cyrillic case", "ПРИВЕТ мир привет", q("Привет"), ["ПРИВЕТ", "привет"]],
    ["accented whole word", "café cafés", q("café", false, true), ["café"]],
    // "İ" lower-cases to two code units: the ranges still cover the text's own letters.
    ["a letter whose lower case is longer", "İab ab", q("ab"), ["ab", "ab"]],
    ["that letter itself", "xİy", q("i̇"), ["İ"]],
    ["letters outside the basic plane", "𝒜x 𝒜 x", q("x", false, true), ["x"]],
  ];
  it.each(cases)("%s", (_name, text, query, expected) => {
    expect(findOccurrences(text, query).map(([a, b]) => text.slice(a, b))).toEqual(expected);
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
    [
      "three marks in banana",
      "<p>banana</p>",
      "a",
      ["a", "a", "a"],
      '<p>b<mark class="hit">a</mark>n<mark class="hit">a</mark>n<mark class="hit">a</mark></p>',
    ],
    [
      "non-overlapping occurrences",
      "<p>aaaa</p>",
      "aa",
      ["aa", "aa"],
      '<p><mark class="hit">aa</mark><mark class="hit">aa</mark></p>',
    ],
    ["odd run leaves a rest", "<p>aaa</p>", "aa", ["aa"], '<p><mark class="hit">aa</mark>a</p>'],
    [
      "document's own letter case",
      "<p>Foo FOO foo</p>",
      "fOO",
      ["Foo", "FOO", "foo"],
      '<p><mark class="hit">Foo</mark> <mark class="hit">FOO</mark> <mark class="hit">foo</mark></p>',
    ],
    [
      "only inside one text node",
      "<p>fo<b>o</b> foo</p>",
      "foo",
      ["foo"],
      '<p>fo<b>o</b> <mark class="hit">foo</mark></p>',
    ],
    [
      "text in code and buttons",
      "<pre><code>let x</code></pre><button>let</button>",
      "let",
      ["let", "let"],
      '<pre><code><mark class="hit">let</mark> x</code></pre><button><mark class="hit">let</mark></button>',
    ],
    ["a leading space in the needle", "<p>a foo</p>", " foo", [" foo"], '<p>a<mark class="hit"> foo</mark></p>'],
    ["nothing found", "<p>abc</p>", "x", [], "<p>abc</p>"],
  ];
  it.each(cases)("%s", (_name, html, text, expectedMarks, expectedHtml) => {
    const el = article(html);
    highlightHits(el, text);
    expect(marks(el)).toEqual(expectedMarks);
    expect(el.innerHTML).toBe(expectedHtml);
  });

  it("marks with the toggles: letter case compared, whole words only", () => {
    const el = article("<p>Cat cat catalog</p><p>the CAT</p>");
    highlightHits(el, q("cat", true, true));
    expect(marks(el)).toEqual(["cat"]);
    highlightHits(el, q("cat", false, true));
    expect(marks(el)).toEqual(["Cat", "cat", "CAT"]);
  });

  it("takes a word on across elements of its block, not across blocks", () => {
    const el = article("<p>cat<b>fish</b> <i>cat</i> fish<em>cat</em></p><p>cat</p><p>fish</p>");
    highlightHits(el, q("cat", false, true));
    expect(marks(el)).toEqual(["cat", "cat"]);
    highlightHits(el, q("fish", false, true));
    expect(marks(el)).toEqual(["fish"]);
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
    const el = article("<svg><style>.node{fill:red}</style><text>node</text></svg>");
    highlightHits(el, "node");
    expect(marks(el)).toEqual(["node", "node"]);
    clearHits(el);
    expect(el.innerHTML).toBe("<svg><style>.node{fill:red}</style><text>node</text></svg>");
  });
});

describe("highlightHitsNearFirst", () => {
  const atOnce = { isCurrent: () => true, pause: async () => {} };

  // Each step from one content to the next must end as the one-go highlighting does.
  const steps: [string | SearchQuery, string][] = [
    ["a", "<p>banana</p><p>and a</p>\n<pre><code>a = 1</code></pre>"],
    ["an", ""],
    ["  ", ""],
    ["FOO", "<p>Foo <b>fOo</b></p>text foo between\n<svg><style>.foo{}</style><text>foo</text></svg>"],
    ["foo", ""],
    ["three", '<p>one <mark class="hit">two</mark> three</p>'],
    ["two", '<mark class="hit">two</mark>\n<p>two</p>'],
    ["x", ""],
    // "Σ" ends its text node, so it lower-cases to a final sigma there, though not in the block's whole text.
    ["ας", "<p>ΑΣ<b>Β</b></p>"],
    [q("Foo", true), "<p>foo Foo <b>FOO</b> Food</p>"],
    [q("foo", false, true), ""],
    [q("ΑΣ", true, true), "<p>ΑΣ ας</p>"],
  ];
  it("ends with the same content as highlighting in one go, through a sequence of searches", async () => {
    let html = "";
    for (const [text, content] of steps) {
      if (content !== "") html = content;
      const slow = article(html);
      const quick = article(html);
      // Start from the marks the previous step left, as a typed search does.
      highlightHits(slow, "a");
      highlightHits(quick, "a");
      await highlightHitsNearFirst(slow, typeof text === "string" ? q(text) : text, atOnce);
      highlightHits(quick, text);
      expect(slow.innerHTML, JSON.stringify(text)).toBe(quick.innerHTML);
      expect(
        Array.from(slow.querySelectorAll("p"), (p) => p.childNodes.length),
        JSON.stringify(text),
      ).toEqual(Array.from(quick.querySelectorAll("p"), (p) => p.childNodes.length));
    }
  });

  it("keeps the nodes of the content, and the focus and selection in the block that holds them", async () => {
    const el = article('<p>one <button>one</button></p><p>two <a href="#x">one</a></p>');
    document.body.append(el);
    const [button, link] = [el.querySelector("button")!, el.querySelector("a")!];
    button.focus();
    const selected = el.querySelectorAll("p")[1]!.firstChild!;
    document.getSelection()!.selectAllChildren(el.querySelectorAll("p")[1]!);
    expect(await highlightHitsNearFirst(el, q("one"), atOnce)).toBe(true);
    expect(marks(el)).toEqual(["one", "one", "one"]);
    expect(document.activeElement).toBe(button);
    expect(el.contains(link) && el.contains(selected)).toBe(true);
    expect(document.getSelection()!.containsNode(selected)).toBe(true);
    el.remove();
  });

  it("redoes a table in parts a part at a time, leaving the parts without a hit in the page", async () => {
    const box = (cell: string) =>
      `<div class="table-part-box"><table class="table-part"><tbody><tr><td>${cell}</td></tr></tbody></table></div>`;
    const el = article(
      `<div class="table-wrap table-parts"><table><tbody><tr><td>alpha</td></tr></tbody></table>${box("beta")}${box("gamma")}</div>`,
    );
    const moved: Node[] = [];
    const observer = new MutationObserver((records) =>
      records.forEach((r) => moved.push(...Array.from(r.removedNodes))),
    );
    observer.observe(el, { childList: true, subtree: true });
    expect(await highlightHitsNearFirst(el, q("gamma"), atOnce)).toBe(true);
    await Promise.resolve();
    observer.disconnect();
    expect(marks(el)).toEqual(["gamma"]);
    // Only the part with the hit went aside and back.
    expect(
      moved.filter((n) => n instanceof Element).map((n) => (n as Element).localName + ":" + n.textContent),
    ).toEqual(["table:gamma"]);
  });

  function laidOut(count: number, height: number, scrolled: number) {
    const el = article(Array.from({ length: count }, (_, i) => `<p>hit ${i}</p>`).join("\n"));
    el.querySelectorAll("p").forEach((p, i) => {
      const top = i * height - scrolled;
      p.getBoundingClientRect = () => ({ top, bottom: top + height }) as DOMRect;
    });
    return el;
  }

  it("marks the blocks on screen before the first pause, then the rest outwards, and stops when overtaken", async () => {
    // Ten blocks of 100 px, scrolled by 450 px in a 768 px window: blocks 4 to 12 are on screen.
    const el = laidOut(30, 100, 450);
    const seen: string[] = [];
    const counts: number[] = [];
    let current = true;
    const pace = {
      isCurrent: () => current,
      pause: async (changed: number) => {
        counts.push(changed);
        seen.push(
          Array.from(el.querySelectorAll("p"), (p, i) => (p.querySelector("mark") ? i : -1))
            .filter((i) => i >= 0)
            .join(","),
        );
        if (seen.length === 4) current = false;
      },
    };
    expect(window.innerHeight).toBe(768);
    expect(await highlightHitsNearFirst(el, q("hit"), pace)).toBe(false);
    expect(seen[0]).toBe("4,5,6,7,8,9,10,11,12");
    // Then the line break after block 12, the one before block 4, and block 13.
    expect(seen[3]).toBe("4,5,6,7,8,9,10,11,12,13");
    expect(el.querySelectorAll("mark.hit")).toHaveLength(10);
    // Each pause hears how many marks the block before it changed.
    expect(counts).toEqual([1, 0, 0, 1]);
  });
});

describe("shownRange and nearFirstOrder", () => {
  it.each([
    ["scrolled into the middle", 10, 450, [4, 12]],
    ["at the top", 10, 0, [0, 7]],
    ["the last blocks", 10, 2800, [28, 29]],
    ["scrolled past the end", 10, 5000, [0, -1]],
  ])("%s", (_name, count, scrolled, expected) => {
    const blocks = Array.from({ length: 30 }, (_, i) => {
      const el = document.createElement("p");
      const top = i * 100 - (scrolled as number);
      el.getBoundingClientRect = () => ({ top, bottom: top + 100 }) as DOMRect;
      return el;
    });
    expect(count).toBe(10);
    expect(shownRange(blocks, 768)).toEqual(expected);
  });

  it.each([
    [6, 2, 3, [2, 3, 4, 1, 5, 0]],
    [4, 0, -1, [0, 1, 2, 3]],
    [5, 4, 4, [4, 3, 2, 1, 0]],
    [0, 0, -1, []],
  ])("the order of %s nodes shown from %s to %s", (count, first, last, expected) => {
    expect(nearFirstOrder(count, first, last)).toEqual(expected);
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

  it("scrolls the k-th mark smoothly to the centre, and at once when it is far away", () => {
    const { root, calls } = withMarks(5);
    // The window is 768 px high: two views above and three below are near.
    const tops = [-1600, -1500, 100, 2300, 2400];
    root.querySelectorAll("mark").forEach((m, i) => {
      m.getBoundingClientRect = () => ({ top: tops[i]!, bottom: tops[i]! + 20 }) as DOMRect;
    });
    for (const k of [2, 0, 1, 3, 4]) scrollToHit(k, root);
    expect(calls.map((c) => c.split(" ")[0] + " " + JSON.parse(c.slice(c.indexOf(" ") + 1)).behavior)).toEqual([
      "m2 smooth",
      "m0 auto",
      "m1 smooth",
      "m3 smooth",
      "m4 auto",
    ]);
  });

  it("scrolls a mark in a table in parts at once", () => {
    const { root, calls } = withMarks(2);
    const wrap = document.createElement("div");
    wrap.className = "table-wrap table-parts";
    wrap.append(root.lastElementChild!);
    root.append(wrap);
    scrollToHit(0, root);
    scrollToHit(1, root);
    expect(calls).toEqual(['m0 {"behavior":"smooth","block":"center"}', 'm1 {"behavior":"auto","block":"center"}']);
  });

  it.each([5, 50, -1, 1.5])("does nothing for position %s", (k) => {
    const { root, calls } = withMarks(5);
    scrollToHit(k, root);
    expect(calls).toEqual([]);
  });
});

describe("the current hit", () => {
  it("is one mark at a time, and none for a position without a mark", () => {
    const el = article("<p>a a</p><p>a</p>");
    highlightHits(el, "a");
    const current = () => Array.from(el.querySelectorAll("mark.hit"), (m) => m.classList.contains("current"));
    expect(markCurrentHit(2, el)?.textContent).toBe("a");
    expect(current()).toEqual([false, false, true]);
    markCurrentHit(0, el);
    expect(current()).toEqual([true, false, false]);
    expect(markCurrentHit(3, el)).toBeNull();
    expect(current()).toEqual([false, false, false]);
  });

  // Marks 100 px apart from y = -250 (the first three above the pane's top at 0).
  const placed = (count: number) =>
    Array.from({ length: count }, (_, i) => {
      const el = document.createElement("mark");
      const top = i * 100 - 250;
      el.getBoundingClientRect = () => ({ top, bottom: top + 20 }) as DOMRect;
      return el;
    });
  it.each([
    ["the first below the pane's top", placed(6), 0, 3],
    ["one that reaches into the view counts", placed(6), -240, 0],
    ["all above: back to the first", placed(3), 0, 0],
    ["no marks", placed(0), 0, -1],
  ])("from the reader's place: %s", (_name, marks, top, expected) => {
    expect(firstHitFrom(marks, top)).toBe(expected);
  });
});

describe("hitContext", () => {
  const cases: [string, string, number, { before: string; hit: string; after: string; line: number | null }][] = [
    [
      "rendered text around the hit, spaces folded",
      '<p data-line="3">Some <em>bold</em>   text with the needle in it</p>',
      0,
      { before: "Some bold text with the ", hit: "needle", after: " in it", line: 3 },
    ],
    [
      "the line within a paragraph",
      '<p data-line="10">one\ntwo\nthe needle</p>',
      0,
      { before: "one two the ", hit: "needle", after: "", line: 12 },
    ],
    [
      "the line within code",
      '<div class="code-block" data-line="20"><pre><code>a\nb\nneedle()</code></pre></div>',
      0,
      { before: "", hit: "needle", after: "()", line: 22 },
    ],
    [
      "a list item's own line",
      '<ul data-line="5"><li data-line="5">x</li><li data-line="6">needle</li></ul>',
      0,
      { before: "", hit: "needle", after: "", line: 6 },
    ],
    ["no line noted", "<div>a needle</div>", 0, { before: "a ", hit: "needle", after: "", line: null }],
    [
      "the second hit of a block",
      '<p data-line="1">needle and needle</p>',
      1,
      { before: "needle and ", hit: "needle", after: "", line: 1 },
    ],
  ];
  it.each(cases)("%s", (_name, html, k, expected) => {
    const el = article(html);
    highlightHits(el, "needle");
    expect(hitContext(el.querySelectorAll("mark.hit")[k]!)).toEqual(expected);
  });

  it("shows at most 30 characters before and 50 after", () => {
    const el = article(`<p data-line="1">${"b".repeat(100)}needle${"a".repeat(100)}</p>`);
    highlightHits(el, "needle");
    const hit = hitContext(el.querySelector("mark.hit")!);
    expect([hit.before.length, hit.after.length]).toEqual([30, 50]);
  });
});
