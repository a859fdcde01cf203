// Remote content: what counts as remote, and what the preparation holds back or removes before insertion.
import { describe, expect, it } from "vitest";
import { HELD_SRC_ATTR, cssValueIsRemote, isRemoteAddress, prepareContent } from "../../src/enhance/remoteContent";

const BASE = "quex://app/index.html";
const WEB_BASE = "http://127.0.0.1:5173/";

describe("isRemoteAddress", () => {
  const cases: [string, string, boolean][] = [
    ["https://t.test/x.png", BASE, true],
    ["HTTP://t.test/x.png", BASE, true],
    ["  https://t.test/x.png", BASE, true],
    ["//t.test/x.png", WEB_BASE, true],
    ["\\\\t.test\\x.png", WEB_BASE, true],
    ["//t.test/x.png", BASE, false],
    ["pics/a.png", BASE, false],
    ["pics/a.png", WEB_BASE, false],
    ["http://127.0.0.1:5173/own.png", WEB_BASE, false],
    ["#frag", WEB_BASE, false],
    ["data:image/png;base64,AAAA", BASE, false],
    ["blob:https://t.test/uuid", BASE, false],
    ["javascript:alert(1)", BASE, false],
    ["", BASE, false],
  ];
  it.each(cases)("%s against %s is %s", (ref, base, remote) => {
    expect(isRemoteAddress(ref, base)).toBe(remote);
  });
});

describe("cssValueIsRemote", () => {
  const cases: [string, boolean][] = [
    ["url(https://t.test/a.png)", true],
    ['url("https://t.test/a.png")', true],
    ["url( 'https://t.test/a.png' )", true],
    ["URL(//t.test/a.png)", true],
    ["red url(#gradient)", false],
    ['url("#gradient")', false],
    ["url(data:image/png;base64,AA)", false],
    ["url(pics/a.png)", false],
    ["image-set('https://t.test/a.png' 1x)", true],
    ["-webkit-image-set(url(a.png) 1x)", true],
    ["cross-fade(url(a.png), url(b.png), 50%)", true],
    ["u\\72l(https://t.test/a.png)", true],
    ["src('https://t.test/a.png')", true],
    ["element(#other)", true],
    ["rgb(0, 0, 0)", false],
    ["12px", false],
  ];
  it.each(cases)("%s is %s", (value, remote) => {
    expect(cssValueIsRemote(value, WEB_BASE)).toBe(remote);
  });
});

function prepared(html: string, allowRemoteImages = false): HTMLElement {
  const box = document.createElement("div");
  box.append(prepareContent(html, { allowRemoteImages, baseUrl: WEB_BASE }));
  return box;
}

describe("prepareContent", () => {
  const imageCases: [string, string, boolean, { src: string | null; held: string | null }][] = [
    [
      "a remote image while blocked",
      '<img src="https://t.test/a.png">',
      false,
      { src: null, held: "https://t.test/a.png" },
    ],
    [
      "a remote image while allowed",
      '<img src="https://t.test/a.png">',
      true,
      { src: "https://t.test/a.png", held: null },
    ],
    ["a local image", '<img src="pics/a.png">', true, { src: null, held: "pics/a.png" }],
    [
      "a protocol-relative image even while allowed",
      '<img src="//t.test/a.png">',
      true,
      { src: null, held: "//t.test/a.png" },
    ],
    ["a data image", '<img src="data:image/png;base64,AA">', false, { src: "data:image/png;base64,AA", held: null }],
    ["a blob image", '<img src="BLOB:x">', false, { src: "BLOB:x", held: null }],
    ["an image without src", "<img alt=x>", false, { src: null, held: null }],
    ["a forged hold attribute", `<img ${HELD_SRC_ATTR}="pics/b.png">`, false, { src: null, held: null }],
  ];
  it.each(imageCases)("holds %s", (_name, html, allow, expected) => {
    const img = prepared(html, allow).querySelector("img");
    expect({ src: img?.getAttribute("src") ?? null, held: img?.getAttribute(HELD_SRC_ATTR) ?? null }).toEqual(expected);
  });

  // [case, html, selector, attribute that must be gone (blocked), or stay (allowed)]
  const attributeCases: [string, string, string, string][] = [
    ["srcset of an image", '<img src="data:," srcset="https://t.test/2x.png 2x">', "img", "srcset"],
    ["srcset of a picture source", '<picture><source srcset="https://t.test/s.png"></picture>', "source", "srcset"],
    ["video poster", '<video poster="https://t.test/p.png"></video>', "video", "poster"],
    ["video src", '<video src="https://t.test/v.mp4"></video>', "video", "src"],
    ["input of type image", '<input type="image" src="https://t.test/i.png">', "input", "src"],
    ["table background", '<table background="https://t.test/t.png"><tr><td>x</td></tr></table>', "table", "background"],
    ["SVG image href", '<svg><image href="https://t.test/s.png"></image></svg>', "image", "href"],
    ["SVG image xlink:href", '<svg><image xlink:href="https://t.test/s.png"></image></svg>', "image", "xlink:href"],
    ["SVG use of another document", '<svg><use href="https://t.test/u.svg#a"></use></svg>', "use", "href"],
    ["SVG paint from another document", '<svg><rect fill="url(https://t.test/f.svg#g)"></rect></svg>', "rect", "fill"],
    ["MathML glyph", '<math><mglyph src="https://t.test/g.png"></mglyph></math>', "mglyph", "src"],
    ["link ping", '<a href="https://t.test/" ping="https://t.test/ping">x</a>', "a", "ping"],
  ];
  it.each(attributeCases)("removes %s while blocked and keeps it while allowed", (_name, html, selector, attr) => {
    expect(prepared(html, false).querySelector(selector)?.hasAttribute(attr)).toBe(false);
    expect(prepared(html, true).querySelector(selector)?.hasAttribute(attr)).toBe(true);
  });

  it("keeps links, in-page references and local media", () => {
    const box = prepared(
      '<a href="https://t.test/x">x</a><svg><a href="https://t.test/y"><rect fill="url(#g)"></rect></a><use href="#sym"></use></svg><video src="clip.mp4"></video>',
    );
    expect(box.querySelector("a")?.getAttribute("href")).toBe("https://t.test/x");
    expect(box.querySelector("svg a")?.getAttribute("href")).toBe("https://t.test/y");
    expect(box.querySelector("rect")?.getAttribute("fill")).toBe("url(#g)");
    expect(box.querySelector("use")?.getAttribute("href")).toBe("#sym");
    expect(box.querySelector("video")?.getAttribute("src")).toBe("clip.mp4");
  });

  it("drops remote images from style attributes and keeps the rest of the style", () => {
    const box = prepared(
      '<div style="color: red; background-image: url(https://t.test/b.png)">x</div><p style="color: blue">y</p>',
    );
    const div = box.querySelector("div");
    expect(div?.style.color).toBe("red");
    expect(div?.getAttribute("style") ?? "").not.toContain("t.test");
    expect(box.querySelector("p")?.getAttribute("style")).toBe("color: blue");
  });

  it("parses away from the page: nothing is fetched while preparing", () => {
    // The template's document has no browsing context; its images are never requested.
    const fragment = prepareContent('<img src="https://t.test/x.png">', { allowRemoteImages: true, baseUrl: WEB_BASE });
    expect(fragment.ownerDocument).not.toBe(document);
  });
});
