// What every capture does to its private copy of the page, and what it leaves out of that copy.
import { describe, expect, it } from "vitest";
import { outsideCapture, prepareClone } from "../../src/export/snapshot";

describe("prepareClone", () => {
  it("drops the theme attribute and hides the copy buttons, and nothing else", () => {
    const doc = document.implementation.createHTMLDocument("clone");
    doc.documentElement.setAttribute("data-theme", "dark");
    doc.body.innerHTML =
      '<div class="code-header"><span>js</span><button class="code-copy">复制</button></div>' +
      '<div class="table-wrap"><button class="tbl-copy">t</button><table></table></div><button class="other">b</button>';
    prepareClone(doc);
    expect(doc.documentElement.hasAttribute("data-theme")).toBe(false);
    const shown = (sel: string) => doc.querySelector<HTMLElement>(sel)?.style.display;
    expect([shown(".code-copy"), shown(".tbl-copy"), shown(".other"), shown(".code-header")]).toEqual([
      "none",
      "none",
      "",
      "",
    ]);
  });
});

describe("outsideCapture", () => {
  it("leaves out the body's other children, never the capture's own branch or style sheets", () => {
    document.body.innerHTML =
      '<div id="root"><article class="qx-content"><p>live</p></article></div>' +
      '<style>p{}</style><link rel="stylesheet" href="x.css"><div id="box"><div id="copy"><p>x</p></div></div>';
    const target = document.getElementById("copy");
    expect(target).not.toBeNull();
    if (!target) return;
    const verdict = (sel: string) => {
      const el = document.querySelector(sel);
      return el ? outsideCapture(el, target) : "missing";
    };
    expect({
      root: verdict("#root"),
      article: verdict("#root article"),
      style: verdict("body > style"),
      link: verdict("body > link"),
      box: verdict("#box"),
      target: verdict("#copy"),
      inside: verdict("#copy p"),
    }).toEqual({ root: true, article: false, style: false, link: false, box: false, target: false, inside: false });
    document.body.innerHTML = "";
  });
});
