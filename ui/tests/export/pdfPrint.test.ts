// @vitest-environment jsdom
// What the PDF's finishing is told about the printed copy (where each mark starts in the text
// without white space, the text, the document's language), and headings held with
// what follows them.
import { describe, expect, it } from "vitest";

import { collectPdfContent } from "../../src/export/pdf/marks";
import {
  KEEP_WITH_NEXT_CLASS,
  LONG_WORD_CLASS,
  keepHeadingsWithNext,
  letLongWordsBreak,
} from "../../src/export/pdf/printToPdf";

function article(html: string): HTMLElement {
  const el = document.createElement("article");
  el.innerHTML = html;
  return el;
}

describe("collectPdfContent", () => {
  it("counts each mark's place in characters, white space and silent parts left out", () => {
    const { marks, text } = collectPdfContent(
      article(
        `<h1>Intro 𠀀</h1>\n<p>one  two <a href="https://a.example/">link</a></p><button>Copy</button><h2 id="x">Next</h2><a href="#x">back</a>`,
      ),
    );
    // "Intro𠀀" is 6 characters (the supplementary ideograph counts once), "onetwo" 6 more.
    expect(marks.map((m) => [m.text, m.at])).toEqual([
      ["Intro 𠀀", 0],
      ["link", 12],
      ["Next", 16],
      ["back", 20],
    ]);
    expect(text).toBe("Intro 𠀀\none  two linkNextback");
  });
});

describe("keepHeadingsWithNext", () => {
  // The copy's top-level shape after wrapping: a wrapper as [its children], others by tag.
  const shape = (el: Element): string =>
    Array.from(el.children, (c) =>
      c.classList.contains(KEEP_WITH_NEXT_CLASS)
        ? `[${shape(c)}]`
        : c.tagName.toLowerCase() + (c.classList.contains("qx-keep") ? ".keep" : ""),
    ).join(" ");
  const cases: [string, string, string][] = [
    ["a heading alone, text after it not held", "<h2>A</h2><p>x</p>", "[h2] p"],
    ["a run of headings held together", "<h1>A</h1><h2>B</h2><h3>C</h3><p>x</p>", "[h1 h2 h3] p"],
    ["a block kept whole goes with its heading", `<h2>A</h2><pre class="qx-keep">x</pre><p>y</p>`, "[h2 pre.keep] p"],
    ["a long block that may break stays outside", "<h2>A</h2><pre>x</pre>", "[h2] pre"],
    ["a heading at the end", "<p>x</p><h2>A</h2>", "p [h2]"],
  ];
  for (const [name, html, want] of cases) {
    it(name, () => {
      const copy = article(html);
      keepHeadingsWithNext(copy);
      expect(shape(copy)).toBe(want);
      // Nothing is lost or reordered: the text reads the same.
      expect(copy.textContent).toBe(article(html).textContent);
    });
  }
});

describe("letLongWordsBreak", () => {
  it("lets only cells with a word too long to keep break anywhere", () => {
    const copy = article(
      `<table><tr><th>Method</th><th>Path</th></tr><tr><td>DELETE</td><td>see <code>/v2/items/{itemIdentifier}/versions</code></td></tr></table>`,
    );
    letLongWordsBreak(copy);
    expect(Array.from(copy.querySelectorAll("th, td"), (c) => c.classList.contains(LONG_WORD_CLASS))).toEqual([
      false,
      false,
      false,
      true,
    ]);
  });
});
