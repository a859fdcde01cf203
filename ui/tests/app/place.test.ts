// The reader's place: the first visible block, its key, and finding it again in new content.
import { describe, expect, it, vi } from "vitest";
import {
  MAX_DEPTH,
  articleBlocks,
  blockKey,
  firstVisibleBlock,
  locatePlace,
  measurePlace,
  type ReadingPlace,
} from "../../src/app/place";
import { fakeLayout } from "./layout";

const P = (text: string, h = 100, gap = 16) => `<p data-h="${h}" data-gap="${gap}">${text}</p>`;

// Ten paragraphs "Para 1." … "Para 10.", 100 px high with 16 px between them.
const TEN = Array.from({ length: 10 }, (_, i) => P(`Para ${i + 1}.`)).join("");

function textOf(el: Element | null): string | null {
  return el?.textContent ?? null;
}

describe("firstVisibleBlock", () => {
  const cases: [string, string, number, string | null][] = [
    ["the paragraph the pane's top crosses", TEN, 116 * 3 + 40, "Para 4."],
    ["a paragraph starting exactly at the top", TEN, 116 * 3, "Para 4."],
    ["in the gap between two paragraphs, the next one", TEN, 116 * 3 + 105, "Para 5."],
    ["a paragraph ending within 1 px of the top has left", TEN, 116 * 3 + 99.5, "Para 5."],
    [
      "the list item the top crosses, not the whole list",
      `<ul>${Array.from({ length: 20 }, (_, i) => `<li data-h="30">Item ${i + 1}</li>`).join("")}</ul>`,
      30 * 12 + 5,
      "Item 13",
    ],
    [
      "the table row",
      `<div class="table-wrap"><button>Copy</button><table><tbody>${Array.from({ length: 9 }, (_, i) => `<tr data-h="24"><td>Row ${i + 1}</td></tr>`).join("")}</tbody></table></div>`,
      24 * 4 + 1,
      "Row 5",
    ],
    [
      "the paragraph inside a callout",
      `<div class="callout"><div class="callout-title" data-h="30">Note</div><div class="callout-body">${P("Inside one.")}${P("Inside two.")}</div></div>`,
      30 + 116 + 20,
      "Inside two.",
    ],
    [
      "the paragraph inside a quote",
      `<blockquote>${P("Quoted one.")}${P("Quoted two.")}</blockquote>${P("After.")}`,
      150,
      "Quoted two.",
    ],
  ];
  for (const [name, html, scroll, text] of cases) {
    it(name, () => {
      // Paragraphs after the case's blocks, so that the pane can scroll that far.
      const layout = fakeLayout(html + TEN, { height: 300 });
      layout.scrollTo(scroll);
      expect(textOf(firstVisibleBlock(layout.article, 100))).toBe(text);
    });
  }

  it("a block inside a chunk, without measuring the blocks of chunks above the line", () => {
    const chunk = (from: number) =>
      `<div class="qx-chunk">${Array.from({ length: 5 }, (_, i) => P(`Para ${from + i}.`)).join("")}</div>`;
    const layout = fakeLayout(chunk(1) + chunk(6) + TEN, { height: 300 });
    layout.scrollTo(116 * 6 + 40);
    const boxes = vi.mocked(Element.prototype.getBoundingClientRect);
    boxes.mockClear();
    expect(textOf(firstVisibleBlock(layout.article, 100))).toBe("Para 7.");
    const first = layout.article.firstElementChild!;
    expect(boxes.mock.contexts.some((el) => el !== first && first.contains(el as Element))).toBe(false);
    // The chunks are no blocks of their own: the same blocks as the plain content.
    expect(articleBlocks(layout.article).map(blockKey).slice(0, 3)).toEqual(["p|Para 1.", "p|Para 2.", "p|Para 3."]);
  });

  it("a list item whose own text the top crosses, above its nested list", () => {
    const layout = fakeLayout(
      `<ul><li data-pad="40">Parent text<ul><li data-h="30">Child 1</li><li data-h="30">Child 2</li></ul></li></ul>${TEN}`,
    );
    layout.scrollTo(10);
    expect(firstVisibleBlock(layout.article, 100)?.firstChild?.textContent).toBe("Parent text");
    layout.scrollTo(45);
    expect(textOf(firstVisibleBlock(layout.article, 100))).toBe("Child 1");
  });

  it("skips blocks that are not laid out", () => {
    const layout = fakeLayout(`${P("One.")}<p hidden>Hidden.</p>${P("Two.")}${TEN}`);
    layout.scrollTo(110);
    expect(textOf(firstVisibleBlock(layout.article, 100))).toBe("Two.");
  });

  it("gives none below the end and for an empty article", () => {
    const layout = fakeLayout(P("Only."));
    expect(firstVisibleBlock(layout.article, 300)).toBeNull();
    expect(firstVisibleBlock(fakeLayout("").article, 100)).toBeNull();
  });
});

describe("blockKey", () => {
  const cases: [string, string, string][] = [
    ["a paragraph: its kind and its text, white space collapsed", "<p>Some   text\n here</p>", "p|Some text here"],
    [
      "a code block without its header's button",
      '<div class="code-block"><div class="code-header"><span>js</span><button>复制</button></div><pre><code>let x;</code></pre></div>',
      "div.code-block|js let x;",
    ],
    [
      "a diagram by its source, drawn or not",
      '<div class="mermaid-block" data-src="graph TD; A--&gt;B"><div class="mermaid-loading">图表渲染中…</div></div>',
      "div.mermaid-block|graph TD; A-->B",
    ],
    [
      "the same diagram once drawn",
      '<div class="mermaid-block" data-src="graph TD; A--&gt;B"><div class="mermaid-svg"><svg><text>A</text></svg></div></div>',
      "div.mermaid-block|graph TD; A-->B",
    ],
    [
      "a list item by its own words, not its nested list's",
      "<li>Parent <b>bold</b><ul><li>Child</li></ul></li>",
      "li|Parent bold",
    ],
    ["a list by its own words: none", "<ul><li>One</li><li>Two</li></ul>", "ul|"],
    ["an image's paragraph before the enhancement", '<p>See <img src="a.png" alt="A"></p>', "p|See"],
    [
      "and after a missing image became a placeholder",
      '<p>See <div class="asset-placeholder">Image missing: a.png</div></p>',
      "p|See",
    ],
  ];
  for (const [name, html, key] of cases) {
    it(name, () => {
      document.body.innerHTML = html;
      expect(blockKey(document.body.firstElementChild!)).toBe(key);
    });
  }
});

// Measures the place with `scroll` applied, then replaces the article's content by `next`.
function placeThenReplace(
  html: string,
  scroll: number,
  next: string,
): { place: ReadingPlace; layout: ReturnType<typeof fakeLayout> } {
  const layout = fakeLayout(html);
  layout.scrollTo(scroll);
  const place = measurePlace(layout.article, layout.pane);
  layout.article.innerHTML = next;
  return { place, layout };
}

function located(place: ReadingPlace, article: Element): { text: string | null; offset: number } | null {
  const target = locatePlace(article, place);
  return target && { text: textOf(target.element), offset: target.offset };
}

describe("measurePlace and locatePlace", () => {
  it("notes the first visible block and its offset above the pane's top", () => {
    const layout = fakeLayout(TEN);
    layout.scrollTo(116 * 4 + 30);
    const place = measurePlace(layout.article, layout.pane);
    expect(textOf(place.target?.element ?? null)).toBe("Para 5.");
    expect(place.target?.offset).toBe(-30);
    expect(place.marks.map((m) => m.key)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9].map((n) => `p|Para ${n}.`));
    expect(place.at).toBe(4);
  });

  const cases: [string, string, { text: string; offset: number } | null][] = [
    ["text edited above it", TEN.replace("Para 2.", "Para two, rewritten."), { text: "Para 5.", offset: -30 }],
    ["blocks inserted above it", P("New A.") + P("New B.") + TEN, { text: "Para 5.", offset: -30 }],
    ["a line appended at the end", TEN + P("Appended."), { text: "Para 5.", offset: -30 }],
    [
      "the block deleted: the one above stays where it was",
      TEN.replace(P("Para 5."), ""),
      { text: "Para 4.", offset: -146 },
    ],
    ["the block edited: likewise", TEN.replace("Para 5.", "Para 5, corrected."), { text: "Para 4.", offset: -146 }],
    ["the whole text replaced by another", Array.from({ length: 10 }, (_, i) => P(`Other ${i}.`)).join(""), null],
  ];
  for (const [name, next, expected] of cases) {
    it(`finds the block again: ${name}`, () => {
      const { place, layout } = placeThenReplace(TEN, 116 * 4 + 30, next);
      expect(located(place, layout.article)).toEqual(expected);
    });
  }

  it("tells duplicate texts apart by their neighbours", () => {
    const html = [P("Intro."), P("Same."), P("First."), P("Same."), P("Second."), P("Same."), P("Third.")].join("");
    // The second "Same." at the top; then a fourth "Same." is written above all of them.
    const { place, layout } = placeThenReplace(html, 116 * 3 + 10, P("Same.") + P("Lead.") + html);
    const target = locatePlace(layout.article, place);
    expect(target?.element.previousElementSibling?.textContent).toBe("First.");
    expect(target?.element.nextElementSibling?.textContent).toBe("Second.");
  });

  it("tells duplicates with the same neighbours apart by their occurrence", () => {
    const section = P("Repeated heading.") + P("Repeated body.");
    const html = section.repeat(5);
    const { place, layout } = placeThenReplace(html, 116 * 6 + 10, html.replace("Repeated body.", "Edited body."));
    const target = locatePlace(layout.article, place);
    expect(Array.from(layout.article.children).indexOf(target!.element)).toBe(6);
  });

  it("does not take a namesake elsewhere for a block that was rewritten", () => {
    // Section B says the same thing twice; its first paragraph, at the top, is rewritten.
    const twice = "Said twice in this section, word for word.";
    const html = [
      P("Heading A."),
      P("Text of A."),
      P("Heading B."),
      P(twice),
      P(twice),
      P("Heading C."),
      P("Text of C."),
    ].join("");
    const next = html.replace(P(twice), P("Rewritten."));
    const { place, layout } = placeThenReplace(html, 116 * 3 + 10, next);
    expect(located(place, layout.article)).toEqual({ text: "Heading B.", offset: -126 });
  });

  it("does not count neighbours that agree only further away", () => {
    // Every section says its text twice; the first paragraph of section 2, at the top, is
    // rewritten: its namesake below agrees with nothing next to it, only with section 3 further on.
    const section = (n: number) =>
      [P(`Heading ${n}.`), P(`The text of section ${n}, said twice.`), P(`The text of section ${n}, said twice.`)].join(
        "",
      );
    const html = [1, 2, 3, 4].map(section).join("");
    const next = html.replace(P("The text of section 2, said twice."), P("Rewritten."));
    const { place, layout } = placeThenReplace(html, 116 * 4 + 10, next);
    expect(located(place, layout.article)).toEqual({ text: "Heading 2.", offset: -126 });
  });

  it("needs an agreeing neighbour for a short text such as an image line", () => {
    const html = [P("A long paragraph before the image."), P(""), P("A long paragraph after the image.")].join("");
    const { place, layout } = placeThenReplace(
      html,
      116 + 10,
      [P("Unrelated one."), P(""), P("Unrelated two.")].join(""),
    );
    expect(located(place, layout.article)).toBeNull();
  });

  it("matches the content before its enhancement with the place taken after it", () => {
    const drawn =
      '<div class="mermaid-block" data-h="300" data-src="graph TD"><div class="mermaid-svg"><svg><text>A</text></svg></div></div>';
    const loading =
      '<div class="mermaid-block" data-h="30" data-src="graph TD"><div class="mermaid-loading">…</div></div>';
    const { place, layout } = placeThenReplace(
      TEN.replace(P("Para 5."), drawn),
      116 * 4 + 50,
      TEN.replace(P("Para 5."), loading),
    );
    expect(locatePlace(layout.article, place)).toMatchObject({ offset: -50, height: 300 });
  });

  it("keeps a block of the same content without looking for it", () => {
    const layout = fakeLayout(TEN);
    layout.scrollTo(250);
    const place = measurePlace(layout.article, layout.pane);
    expect(locatePlace(layout.article, place)?.element).toBe(place.target?.element);
  });
});

describe("hostile nesting", () => {
  it("lists and keys thousands of nested blocks without running out of stack", () => {
    // Built from the inside out and never attached: jsdom's own parser recurses that deep.
    const depth = 20_000;
    let inner: Element = document.createElement("p");
    inner.textContent = "Deep.";
    for (let i = 0; i < depth; i++) {
      const quote = document.createElement("blockquote");
      quote.appendChild(inner);
      inner = quote;
    }
    const article = document.createElement("article");
    article.appendChild(inner);
    const blocks = articleBlocks(article);
    expect(blocks).toHaveLength(depth + 1);
    expect(blocks.map(blockKey).at(-1)).toBe("p|Deep.");
    expect(blockKey(blocks[0])).toBe("blockquote|");
  });

  it("looks for the first visible block no deeper than a real document nests", () => {
    const layout = fakeLayout(
      P("Before.") + "<blockquote>".repeat(100) + P("Deep.", 300) + "</blockquote>".repeat(100) + TEN,
    );
    layout.scrollTo(116 + 10);
    const found = firstVisibleBlock(layout.article, 100);
    let level = 0;
    for (let el = found; el && el !== layout.article; el = el.parentElement) level++;
    expect(found?.localName).toBe("blockquote");
    expect(level).toBe(MAX_DEPTH + 1);
  });
});
