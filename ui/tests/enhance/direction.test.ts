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
      "h2:auto",
      "p:auto",
      "p:ltr",
      "ul:rtl",
      "li:-",
      "blockquote:ltr",
      "p:auto",
      "table:ltr",
      "thead:-",
      "tr:-",
      "th:-",
      "tbody:-",
      "tr:-",
      "td:-",
      "div:-",
      "pre:-",
      "code:-",
    ]);
  });

  it("gives a cell a direction only against its table's, and a block without a letter its parent's", () => {
    const html =
      "<table><thead><tr><th>שם</th><th>name</th><th>12</th></tr></thead><tbody><tr><td>אחד</td><td>one</td><td>3</td></tr></tbody></table>" +
      '<table dir="ltr"><tbody><tr><td>x</td><td>سلام</td></tr></tbody></table><ol><li>1</li><li>2.5</li></ol>';
    const fragment = prepareContent(html, { allowRemoteImages: false, baseUrl: "https://page.invalid/" });
    const dirs = Array.from(
      fragment.querySelectorAll("table, th, td, ol, li"),
      (el) => `${el.textContent}:${el.getAttribute("dir") ?? "-"}`,
    );
    expect(dirs).toEqual([
      "שםname12אחדone3:rtl",
      "שם:-",
      "name:ltr",
      "12:-",
      "אחד:-",
      "one:ltr",
      "3:-",
      "xسلام:ltr",
      "x:-",
      "سلام:rtl",
      "12.5:-",
      "1:-",
      "2.5:-",
    ]);
  });

  it.each([
    ["an item starting with an English word", "<ul><li>שלום</li><li>API של המערכת</li></ul>", "ul:rtl li:- li:-"],
    [
      "a nested list of English names",
      "<ul><li>פריט<ul><li>Nested English</li></ul></li></ul>",
      "ul:rtl li:- ul:- li:-",
    ],
    [
      "a nested list starting with code",
      "<ol><li><p>ראשון</p><ul><li><code>code</code> אחרי</li></ul></li></ol>",
      "ol:rtl li:- ul:- li:-",
    ],
    ["a list starting with code", "<ul><li><code>npm</code> מתקין</li></ul>", "ul:rtl li:-"],
    ["a list whose document set a direction", '<ul dir="ltr"><li>שלום</li></ul>', "ul:ltr li:-"],
  ])(
    "gives a list one direction, its first letter's outside code, down to its nested lists: %s",
    (_name, html, dirs) => {
      const fragment = prepareContent(html, { allowRemoteImages: false, baseUrl: "https://page.invalid/" });
      expect(
        Array.from(
          fragment.querySelectorAll("ul, ol, li"),
          (el) => `${el.localName}:${el.getAttribute("dir") ?? "-"}`,
        ).join(" "),
      ).toBe(dirs);
    },
  );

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
