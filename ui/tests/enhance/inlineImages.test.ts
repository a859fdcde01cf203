// Images written inline as data: addresses: the limits (the same numbers as the host's), header sizes, SVG counts, and what the preparation lets load.
import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { renderMarkdown } from "../../src/render";
import { IMAGE_LIMITS, rasterSize, type ImageSize } from "../../src/enhance/imageLimits";
import { inlineImageRefusal, type InlineRefusal } from "../../src/enhance/inlineImages";
import { HELD_SRC_ATTR, prepareContent } from "../../src/enhance/remoteContent";
import { checkSvg, type SvgVerdict } from "../../src/enhance/svgCount";

// Byte strings, one character a byte, as the host's tests build them.
const be16 = (v: number) => String.fromCharCode((v >>> 8) & 0xff, v & 0xff);
const be32 = (v: number) => be16(Math.floor(v / 0x10000)) + be16(v & 0xffff);
const le16 = (v: number) => String.fromCharCode(v & 0xff, (v >>> 8) & 0xff);
const le24 = (v: number) => le16(v & 0xffff) + String.fromCharCode((v >>> 16) & 0xff);
const le32 = (v: number) => le16(v & 0xffff) + le16(Math.floor(v / 0x10000));
const zeros = (n: number) => "\0".repeat(n);

const png = (w: number, h: number) => `\x89PNG\r\n\x1a\n${be32(13)}IHDR${be32(w)}${be32(h)}\x08\x06\0\0\0`;
// An APP0 segment and fill bytes before the frame header, as cameras write them.
const jpeg = (w: number, h: number, frame = "\xc0") =>
  `\xff\xd8\xff\xe0${be16(16)}JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xff\xff\xff${frame}${be16(17)}\x08${be16(h)}${be16(w)}\x03\x01\x22\0`;
// A global colour table of two entries, a comment extension, then the first frame.
const gif = (w: number, h: number, fw = 1, fh = 1) =>
  `GIF89a${le16(w)}${le16(h)}\x80\0\0${zeros(6)}\x21\xfe\x02hi\0\x2c${le16(0)}${le16(0)}${le16(fw)}${le16(fh)}\0`;
const webp = (chunk: string, header: string) => `RIFF${le32(100)}WEBP${chunk}${le32(80)}${header}${zeros(8)}`;
const vp8 = (w: number, h: number) => webp("VP8 ", `\0\0\0\x9d\x01\x2a${le16(w)}${le16(h)}`);
const vp8l = (w: number, h: number) => webp("VP8L", `\x2f${le32(w - 1 + (h - 1) * 0x4000)}`);
const vp8x = (w: number, h: number) => webp("VP8X", `${le32(0)}${le24(w - 1)}${le24(h - 1)}`);
const bmp = (w: number, h: number) =>
  `BM${le32(0)}${le32(0)}${le32(54)}${le32(40)}${le32(w)}${le32(h >>> 0)}${zeros(8)}`;

const svg = (body: string) => `<svg xmlns='http://www.w3.org/2000/svg'>${body}</svg>`;
// `levels` levels of `fan` references to the level below: fan^(levels-1) elements drawn from a few written.
function useBomb(levels: number, fan: number, href = "href", hash = "#"): string {
  let body = "<defs><rect id='l0' width='1' height='1'/>";
  for (let l = 1; l < levels; l++) body += `<g id='l${l}'>${`<use ${href}='${hash}l${l - 1}'/>`.repeat(fan)}</g>`;
  return svg(`${body}</defs><use href='#l${levels - 1}'/>`);
}
const rects = (n: number) => svg("<rect width='1' height='1'/>".repeat(n));

const b64 = (mime: string, bytes: string) => `data:${mime};base64,${btoa(bytes)}`;
const BOMB = useBomb(10, 10);
const SMALL_SVG = svg("<rect width='9' height='9'/><use href='#a'/>");
// A real 1×1 PNG.
const SMALL_PNG =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

describe("the image limits", () => {
  it("are the host's numbers", () => {
    const header = readFileSync(path.resolve(__dirname, "../../../native/src/lib/image_limits.hh"), "utf8");
    const member = (name: string) => {
      const m = new RegExp(String.raw`\b${name}\s*=\s*([^;]+);`).exec(header);
      if (!m) throw new Error(`${name} is not in image_limits.hh`);
      // "size_t{64} << 20" or "100'000'000": the C++ spellings used there.
      const text = m[1].replace(/'/g, "").replace(/size_t\{(\d+)\}/, "$1");
      const shift = /^(\d+)\s*<<\s*(\d+)$/.exec(text);
      return shift ? Number(shift[1]) * 2 ** Number(shift[2]) : Number(text);
    };
    expect({
      maxBytes: member("max_bytes"),
      maxPixels: member("max_pixels"),
      maxSvgElements: member("max_svg_elements"),
    }).toEqual(IMAGE_LIMITS);
  });
});

describe("rasterSize", () => {
  const cases: [string, string, ImageSize | null][] = [
    ["png", png(640, 480), { width: 640, height: 480 }],
    ["png past 2^31", png(0xffffffff, 2), { width: 0xffffffff, height: 2 }],
    ["jpeg baseline", jpeg(4000, 3000), { width: 4000, height: 3000 }],
    ["jpeg progressive", jpeg(65535, 2, "\xc2"), { width: 65535, height: 2 }],
    ["gif", gif(300, 200), { width: 300, height: 200 }],
    ["gif whose first frame outgrows its screen", gif(1, 1, 20000, 9000), { width: 20000, height: 9000 }],
    ["webp lossy", vp8(1920, 1080), { width: 1920, height: 1080 }],
    ["webp lossless", vp8l(16384, 3), { width: 16384, height: 3 }],
    ["webp extended", vp8x(100000, 50000), { width: 100000, height: 50000 }],
    ["bmp", bmp(800, 600), { width: 800, height: 600 }],
    ["bmp stored top-down", bmp(800, -600), { width: 800, height: 600 }],
    ["png cut inside its header", png(640, 480).slice(0, 20), null],
    ["jpeg cut before its frame", jpeg(4000, 3000).slice(0, 24), null],
    ["jpeg whose scan comes before any frame", `\xff\xd8\xff\xda\0\x02${jpeg(9, 9)}`, null],
    ["gif cut after its screen", gif(300, 200).slice(0, 10), { width: 300, height: 200 }],
    ["not an image", svg(""), null],
  ];
  it.each(cases)("%s", (_name, bytes, size) => {
    expect(rasterSize(bytes)).toEqual(size);
  });
});

describe("checkSvg", () => {
  const MAX = 1000;
  const cases: [string, string, SvgVerdict][] = [
    ["a plain drawing", svg("<rect width='9' height='9'/><text>a &lt; b</text>"), "fine"],
    ["elements up to the limit", rects(MAX - 1), "fine"],
    ["elements past the limit", rects(MAX), "tooManyElements"],
    ["references within the limit", useBomb(3, 10), "fine"],
    ["nested references", useBomb(10, 10), "tooManyElements"],
    ["nested references by xlink:href", useBomb(10, 10, "xlink:href"), "tooManyElements"],
    ["nested references spelled with character references", useBomb(10, 10, "href", "&#35;"), "tooManyElements"],
    [
      "references by a filter image",
      svg(`<g id='a'>${rects(600)}</g><filter><feImage href='#a'/></filter>`),
      "tooManyElements",
    ],
    ["a reference forward", svg("<use href='#late'/><g id='late'><rect/></g>"), "fine"],
    ["a reference to itself", svg("<g id='a'><use href='#a'/></g>"), "circular"],
    [
      "a reference round two elements",
      svg("<g id='a'><use href=' #b '/></g><g id='b'><use href='#a'/></g>"),
      "circular",
    ],
    ["references elsewhere draw nothing here", svg("<use href='other.svg#a'/><use href='#missing'/>"), "fine"],
    [
      "markup inside a comment or CDATA",
      svg("<!-- <!ENTITY x 'y'> <use href='#q'/> -->") + "<![CDATA[<!ENTITY]]>",
      "fine",
    ],
    ["a DOCTYPE naming its DTD", `<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'x[.dtd'>${svg("")}`, "fine"],
    ["a DOCTYPE with an internal subset", `<!DOCTYPE svg [ <!ENTITY a 'b'> ]>${svg("&a;")}`, "declaresEntities"],
    ["an entity declaration alone", `<!ENTITY a 'b'>${svg("")}`, "declaresEntities"],
  ];
  it.each(cases)("%s", (_name, text, verdict) => {
    expect(checkSvg(text, MAX)).toBe(verdict);
  });

  it("follows nesting deeper than a call stack", () => {
    expect(checkSvg(svg("<g>".repeat(200_000)), 1_000_000)).toBe("fine");
  });
});

// SVGs embedding other images, as the web view draws them: the images count as part of the SVG.
function embeddingCases(bomb: string): [string, string, InlineRefusal | null][] {
  const svgUrl = b64("image/svg+xml", bomb);
  const pngUrl = (side: number) => b64("image/png", png(side, side));
  const inSvg = (body: string) => b64("image/svg+xml", svg(body));
  const foreign = (html: string) =>
    `<foreignObject width='9' height='9'><div xmlns='http://www.w3.org/1999/xhtml'>${html}</div></foreignObject>`;
  // A style sheet as a data: address, holding a background of `url`.
  const sheet = (url: string, mime = "text/css") => b64(mime, `div{background:url(${url})}`);
  let deep = SMALL_PNG;
  for (let i = 0; i < 6; i++) deep = inSvg(`<image href='${deep}'/>`);
  return [
    [
      "an SVG embedding a small PNG, a font and a title saying metadata:",
      inSvg(
        `<title>metadata: none</title><image href='${SMALL_PNG}'/><style>@font-face{src:url(data:font/woff2;base64,AAAA)}</style>`,
      ),
      null,
    ],
    ["an SVG embedding nested references as an image", inSvg(`<image href='${svgUrl}'/>`), "svg"],
    [
      "an SVG embedding them by xlink:href, spelled with references",
      inSvg(`<image xlink:href='d&#97;ta:image/svg+xml;base64,${btoa(bomb)}'/>`),
      "svg",
    ],
    ["an SVG embedding them in a foreign object's image", inSvg(foreign(`<img src="${svgUrl}"/>`)), "svg"],
    [
      "an SVG embedding them in a foreign object's srcset",
      inSvg(foreign(`<img srcset="a.png 0.5x, ${svgUrl} 1x"/>`)),
      "svg",
    ],
    ["an SVG embedding them as a background", inSvg(foreign(`<div style="background-image:url(${svgUrl})"/>`)), "svg"],
    [
      "an SVG embedding them from its style sheet, escaped",
      inSvg(`<style><![CDATA[div{background:url("d\\61ta:image/svg+xml;base64,${btoa(bomb)}")}]]></style>`),
      "svg",
    ],
    [
      "an SVG embedding them from its style sheet behind an escaped url(",
      inSvg(`<style>div{background:u\\72l(data:image/svg+xml;base64,${btoa(bomb)})}</style>`),
      "svg",
    ],
    [
      "an SVG embedding them from its style sheet with a tab in the scheme",
      inSvg(`<style>div{background:url("da\tta:image/svg+xml;base64,${btoa(bomb)}")}</style>`),
      "svg",
    ],
    [
      "an SVG ending inside a style sheet that embeds them",
      b64("image/svg+xml", `<svg xmlns='http://www.w3.org/2000/svg'><style>div{background:url(${svgUrl})}`),
      "svg",
    ],
    [
      "an SVG embedding them with a tab in the scheme",
      inSvg(`<image href='da&#9;ta:image/svg+xml;base64,${btoa(bomb)}'/>`),
      "svg",
    ],
    ["an SVG embedding one PNG of 60 MP", inSvg(`<image href='${pngUrl(7746)}'/>`), null],
    [
      "an SVG embedding two PNGs of 60 MP",
      inSvg(`<image href='${pngUrl(7746)}'/><image href='${pngUrl(7745)}'/>`),
      "pixels",
    ],
    ["an SVG embedding an undecodable image", inSvg("<image href='data:image/png;base64,iVBO*'/>"), "svg"],
    ["SVGs embedded six deep", deep, "svg"],
    [
      "an SVG importing a style sheet that embeds them",
      inSvg(`<style>@import url('${sheet(svgUrl)}');</style>`),
      "svg",
    ],
    [
      "an SVG importing a sheet that imports one embedding them",
      inSvg(`<style>@import "${b64("text/css", `@import url(${sheet(svgUrl)});`)}";</style>`),
      "svg",
    ],
    [
      "an SVG applying such a sheet by an instruction",
      b64("image/svg+xml", `<?xml-stylesheet href='${sheet(svgUrl)}'?>${svg("")}`),
      "svg",
    ],
    [
      "an SVG importing a sheet that embeds a small PNG",
      inSvg(`<style>@import url('${sheet(SMALL_PNG)}');</style>`),
      null,
    ],
    [
      "an SVG importing them in a sheet of another type, never applied",
      inSvg(`<style>@import url('${sheet(svgUrl, "text/plain")}');</style>`),
      null,
    ],
  ];
}

describe("inlineImageRefusal", () => {
  const bigBomb = useBomb(6, 10); // 10^5 drawn: past the page's 50,000
  const utf16 = (text: string) => `\xff\xfe${Array.from(text, (c) => `${c}\0`).join("")}`;
  // ISO-2022-JP with an escape back to ASCII inside each "<use" and "href", which the web view's decoder takes out.
  const jis = (text: string) =>
    `<?xml version='1.0' encoding='ISO-2022-JP'?>${text.replace(/<use/g, "<us\x1b(Be").replace(/href/g, "hr\x1b(Bef")}`;
  const cases: [string, string, InlineRefusal | null][] = [
    ["a small SVG", b64("image/svg+xml", SMALL_SVG), null],
    ["a small PNG", SMALL_PNG, null],
    ["an empty address", "data:,", null],
    ["nested references, base64", b64("image/svg+xml", bigBomb), "svg"],
    ["nested references, percent-encoded", `data:image/svg+xml,${encodeURIComponent(bigBomb)}`, "svg"],
    ["nested references written out, '#' escaped", `data:image/svg+xml;utf8,${bigBomb.replace(/#/g, "%23")}`, "svg"],
    [
      "nested references written out with letters past ASCII",
      `data:image/svg+xml,${bigBomb.replace(/#/g, "%23")}<!-- é -->`,
      "svg",
    ],
    [
      "nested references, base64 of the URL-safe alphabet",
      `data:image/svg+xml;base64,${btoa(bigBomb).replace(/\+/g, "-").replace(/\//g, "_")}`,
      "svg",
    ],
    [
      "nested references, base64 broken by white space",
      b64("image/svg+xml", bigBomb).replace(/(.{76})/g, "$1\n "),
      "svg",
    ],
    ["nested references, base64 partly percent-encoded", b64("image/svg+xml", bigBomb).replace("P", "%50"), "svg"],
    ["nested references in UTF-16", b64("image/svg+xml", utf16(bigBomb)), "svg"],
    ["nested references in ISO-2022-JP, escapes inside the names", b64("image/svg+xml", jis(bigBomb)), "svg"],
    [
      "an image in ISO-2022-JP, an escape inside its scheme",
      b64("image/svg+xml", jis(svg(`<image href='da\x1b(Bt${b64("image/png", png(40000, 40000)).slice(3)}'/>`))),
      "pixels",
    ],
    ["Japanese text in ISO-2022-JP", b64("image/svg+xml", jis(svg("<text>\x1b$BF|K\\\x1b(B</text>"))), null],
    [
      "nested references under a type spelled otherwise",
      b64(" IMAGE/SVG+XML ;charset=utf-8", bigBomb).replace(";base64", "; BASE64"),
      "svg",
    ],
    ["nested references behind a tab in the scheme", `da\tta:image/svg+xml;base64,${btoa(bigBomb)}`, "svg"],
    ["nested references as text, not drawn as SVG", b64("text/plain", bigBomb), null],
    ["an SVG declaring entities", b64("image/svg+xml", `<!DOCTYPE svg [<!ENTITY a 'b'>]>${svg("&a;")}`), "svg"],
    ["a PNG header claiming 60000 × 60000", b64("image/png", png(60000, 60000)), "pixels"],
    ["a PNG header of 10,000 × 10,000", b64("image/png", png(10000, 10000)), null],
    ["a huge PNG header under another type", b64("image/svg+xml", png(60000, 60000)), "pixels"],
    ["a JPEG header past the pixels", b64("image/jpeg", jpeg(65535, 1600)), "pixels"],
    ["a GIF frame past the pixels", b64("image/gif", gif(1, 1, 65535, 65535)), "pixels"],
    ["a WebP header past the pixels", b64("image/webp", vp8x(16384, 16384)), "pixels"],
    ["a BMP header past the pixels", b64("image/bmp", bmp(100000, -1001)), "pixels"],
    ["bytes past the bound", `data:,${"a".repeat(IMAGE_LIMITS.maxBytes + 1)}`, "bytes"],
    ["bytes at the bound", `data:,${"a".repeat(IMAGE_LIMITS.maxBytes)}`, null],
    ["malformed base64", "data:image/png;base64,iVBO*Rw0K", "undecodable"],
    ["base64 of a length no encoder writes", "data:image/png;base64,AAAAA", "undecodable"],
    ["no comma", "data:image/png;base64", "undecodable"],
    ["a local reference", "pics/bomb.svg", null],
    ...embeddingCases(bigBomb),
  ];
  it.each(cases)("%s", (_name, address, refusal) => {
    expect(inlineImageRefusal(address)).toBe(refusal);
  });
});

describe("preparing inline images", () => {
  const BOMB_URL = b64("image/svg+xml", BOMB);
  const SVG_URL = b64("image/svg+xml", SMALL_SVG);

  async function prepared(markdown: string, allowRemoteImages = true): Promise<HTMLElement> {
    const box = document.createElement("div");
    box.append(
      prepareContent((await renderMarkdown(markdown)).html, { allowRemoteImages, baseUrl: "quex://app/index.html" }),
    );
    return box;
  }

  // [case, document, selector, attribute]: the refused image's attribute is gone (or held), the small one's kept.
  const cases: [string, (url: string) => string, string, string][] = [
    ["a Markdown image", (url) => `![x](${url})`, "img", "src"],
    ["an HTML image", (url) => `<img src="${url}">`, "img", "src"],
    ["a candidate of a srcset", (url) => `<img src="a.png" srcset="a.png 0.5x, ${url} 1x">`, "img", "srcset"],
    [
      "a picture's source",
      (url) => `<picture><source srcset="b.png 0.5x, ${url} 1x"><img src="a.png"></picture>`,
      "source",
      "srcset",
    ],
    ["an SVG image", (url) => `<svg><image href="${url}"></image></svg>`, "image", "href"],
    ["an SVG image by xlink:href", (url) => `<svg><image xlink:href="${url}"></image></svg>`, "image", "xlink:href"],
    ["an SVG paint", (url) => `<svg><rect mask="url(${url})"></rect></svg>`, "rect", "mask"],
    [
      "a style's background",
      (url) => `<div style="color: red; background-image: url('${url}')">x</div>`,
      "div",
      "style",
    ],
  ];
  // With remote images on, nothing else takes these attributes away (a srcset goes whole while they are off).
  it.each(cases)("keeps %s of a small SVG and takes a refused one away", async (_name, doc, selector, attr) => {
    const small = (await prepared(doc(SVG_URL))).querySelector(selector);
    expect(small?.getAttribute(attr)).toContain(SVG_URL);
    for (const allow of [true, false]) {
      const refused = (await prepared(doc(BOMB_URL), allow)).querySelector(selector);
      expect(refused?.getAttribute(attr) ?? "").not.toContain(BOMB_URL.slice(0, 200));
    }
  });

  it("holds a refused image for the enhancement and keeps the rest of a style", async () => {
    const tabbed = BOMB_URL.replace("data:", "da\tta:");
    const box = await prepared(
      `![x](${BOMB_URL})\n\n<div style="color: red; background-image: url('${tabbed}')">x</div>`,
    );
    expect(box.querySelector("img")?.getAttribute(HELD_SRC_ATTR)).toBe(BOMB_URL);
    expect(box.querySelector("div")?.getAttribute("style")).toBe("color: red;");
  });
});
