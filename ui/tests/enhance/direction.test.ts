// Text blocks of a document take their own direction; the document's own choice stays.
import { describe, expect, it } from "vitest";
import { firstLetterDirection } from "../../src/enhance/direction";
import { prepareContent } from "../../src/enhance/remoteContent";

describe("text direction of prepared content", () => {
  it("gives text blocks dir=auto and leaves other elements and a written direction alone", () => {
    const html =
      '<h2>مرحبا</h2><p>שלום עולם</p><p dir="ltr">fixed</p><ul><li>سلام</li></ul>' +
      "<blockquote><p>q</p></blockquote><table><thead><tr><th>h</th></tr></thead><tbody><tr><td>c</td></tr></tbody></table>" +
      "<div>d</div><pre><code>x</code></pre>";
    const fragment = prepareContent(html, { allowRemoteImages: false, baseUrl: "https://page.invalid/" });
    const dirs = Array.from(fragment.querySelectorAll("*"), (el) => `${el.localName}:${el.getAttribute("dir") ?? "-"}`);
    expect(dirs).toEqual([
      "h2:auto", "p:auto", "p:ltr", "ul:rtl", "li:rtl", "blockquote:ltr", "p:auto", "table:ltr", "thead:-", "tr:-",
      "th:auto", "tbody:-", "tr:-", "td:auto", "div:-", "pre:-", "code:-",
    ]);
  });

  it.each([
    ["مرحبا", "rtl"],
    ["  1. «שלום»", "rtl"],
    ["سلام world", "rtl"],
    ["Hello مرحبا", "ltr"],
    ["日本語", "ltr"],
    ["123 — !", null],
    ["", null],
  ])("reads the direction of the first letter of %j", (text, direction) => {
    expect(firstLetterDirection(text)).toBe(direction);
  });
});
