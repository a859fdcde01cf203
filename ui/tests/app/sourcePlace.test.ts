// Blocks of the rendered article found in the source text, and the block at a place of the source.
import { describe, expect, it } from "vitest";
import { blockAtOffset, sourceOffsetOf } from "../../src/app/sourcePlace";

const source = [
  "# Guide",
  "",
  "Guide opens the text.",
  "",
  "## Install",
  "",
  "Install **the tool**",
  "with care, then",
  "rest.",
  "",
  "![pic](p.png)",
  "",
  "- one item",
  "- Install again",
  "",
].join("\n");
const html =
  "<h1>Guide</h1><p>Guide opens the text.</p><h2>Install</h2><p>Install <strong>the tool</strong> with care, then rest.</p>" +
  '<p><img src="p.png"></p><ul><li>one item</li><li>Install again</li></ul>';

function article(): HTMLElement {
  const el = document.createElement("article");
  el.innerHTML = html;
  return el;
}

describe("the place between the article and its source", () => {
  const at = (text: string) => source.indexOf(text);
  const cases: [string, (a: HTMLElement) => Element, number][] = [
    ["a heading", (a) => a.querySelector("h2")!, at("Install\n")],
    ["a paragraph repeating the heading before it", (a) => a.querySelector("p")!, at("Guide opens")],
    ["a paragraph with markup between its words, wrapped", (a) => a.querySelectorAll("p")[1], at("Install **")],
    ["a picture: the block before it", (a) => a.querySelectorAll("p")[2], at("Install **")],
    ["a list item", (a) => a.querySelectorAll("li")[1], at("Install again")],
  ];
  for (const [name, pick, offset] of cases) {
    it(`finds ${name} where the source writes it`, () => {
      const a = article();
      expect(sourceOffsetOf(a, pick(a), source)).toBe(offset);
    });
  }

  it("gives the block whose text begins last at or before a place of the source", () => {
    const a = article();
    expect(blockAtOffset(a, source, 0)?.textContent).toBe("Guide");
    expect(blockAtOffset(a, source, at("with care"))?.textContent).toBe("Install the tool with care, then rest.");
    expect(blockAtOffset(a, source, at("![pic]"))?.textContent).toBe("Install the tool with care, then rest.");
    expect(blockAtOffset(a, source, source.length)?.textContent).toBe("Install again");
  });
});
