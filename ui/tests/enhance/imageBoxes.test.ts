// Local images given their real box before they load: references found in rendered HTML, boxes
// read a few at a time, and the box each image takes with or without the author's size.
import { describe, expect, it } from "vitest";
import {
  applyImageBoxes,
  BOX_READS_IN_FLIGHT,
  fitImageBox,
  inlineImageBox,
  localImageRefs,
  readImageBoxes,
} from "../../src/enhance/imageBoxes";
import { HELD_SRC_ATTR } from "../../src/enhance/remoteContent";
import type { ImageBox } from "../../src/shell";

const box = (width: number, height: number, ratio_only = false): ImageBox => ({ width, height, ratio_only });

describe("localImageRefs", () => {
  it("lists each local source once, entities undone, remote and inline ones left out", () => {
    const html = [
      '<p><img src="a.png" alt="a"><img alt="x" src="img/b&amp;c.svg"></p>',
      '<img src="https://example.com/r.png"><img src="data:image/png;base64,AAAA">',
      '<IMG class="x" src="a.png"><img src="caf&#xe9; d.png"><img src="">',
      '<pre><code>&lt;img src="code.png"&gt;</code></pre>',
    ].join("");
    expect(localImageRefs(html)).toEqual(["a.png", "img/b&c.svg", "café d.png"]);
  });
});

describe("readImageBoxes", () => {
  it("keeps what the host could size, with a bounded number of reads at once", async () => {
    let inFlight = 0;
    let most = 0;
    const refs = Array.from({ length: 40 }, (_, i) => `${i}.png`);
    const boxes = await readImageBoxes(refs, async (ref) => {
      most = Math.max(most, ++inFlight);
      await new Promise((r) => setTimeout(r, 1));
      inFlight--;
      if (ref === "3.png") throw new Error("资源不存在: 3.png");
      return ref === "4.png" ? null : box(Number.parseInt(ref, 10) + 1, 10);
    });
    expect(most).toBe(BOX_READS_IN_FLIGHT);
    expect(boxes.size).toBe(38);
    expect(boxes.get("9.png")).toEqual(box(10, 10));
    expect(boxes.has("3.png") || boxes.has("4.png")).toBe(false);
  });
});

describe("fitImageBox", () => {
  const cases: {
    name: string;
    attrs: string;
    box: ImageBox;
    width: string | null;
    height: string | null;
    style: string;
  }[] = [
    {
      name: "no size written: its own",
      attrs: "",
      box: box(800, 400),
      width: "800",
      height: "400",
      style: "aspect-ratio: 800 / 400;",
    },
    {
      name: "both written: the author's",
      attrs: 'width="10" height="90"',
      box: box(800, 400),
      width: "10",
      height: "90",
      style: "",
    },
    {
      name: "a width: the height follows",
      attrs: 'width="200"',
      box: box(800, 400),
      width: "200",
      height: null,
      style: "aspect-ratio: 800 / 400;",
    },
    {
      name: "a width in percent: the height follows",
      attrs: 'width="50%"',
      box: box(800, 400),
      width: "50%",
      height: null,
      style: "aspect-ratio: 800 / 400;",
    },
    {
      name: "a height: the width follows",
      attrs: 'height="100"',
      box: box(800, 400),
      width: "200",
      height: "100",
      style: "aspect-ratio: 800 / 400;",
    },
    {
      name: "a shape only: the column's width",
      attrs: "",
      box: box(4, 3, true),
      width: null,
      height: null,
      style: "aspect-ratio: 4 / 3; width: 100%;",
    },
    {
      name: "fractional sizes, rounded to hundredths",
      attrs: "",
      box: box(94.4882, 37.7953),
      width: "94.49",
      height: "37.8",
      style: "aspect-ratio: 94.49 / 37.8;",
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const holder = document.createElement("div");
      holder.innerHTML = `<img ${c.attrs}>`;
      const img = holder.querySelector("img")!;
      fitImageBox(img, c.box);
      expect([img.getAttribute("width"), img.getAttribute("height"), img.getAttribute("style") ?? ""]).toEqual([
        c.width,
        c.height,
        c.style,
      ]);
    });
  }

  it("applyImageBoxes finds each image by the reference held back for it", () => {
    const holder = document.createElement("div");
    holder.innerHTML = `<img ${HELD_SRC_ATTR}="a.png"><img ${HELD_SRC_ATTR}="b.png"><img src="https://x/y.png">`;
    applyImageBoxes(holder, new Map([["a.png", box(30, 20)]]));
    expect(Array.from(holder.querySelectorAll("img"), (i) => i.getAttribute("width"))).toEqual(["30", null, null]);
  });
});

describe("inline images", () => {
  // A PNG header of 800 × 400 and a little of its data, as a data: address.
  const pngHead = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x03\x20\0\0\x01\x90\x08\x06\0\0\0" + "x".repeat(100);
  const base64 = `data:image/png;base64,${btoa(pngHead)}`;
  const spaced = `data:image/png;base64,${btoa(pngHead).replace(/(.{10})/g, "$1 \n")}`;
  const escaped = `data:image/png,${Array.from(pngHead, (c) => `%${c.charCodeAt(0).toString(16).padStart(2, "0")}`).join("")}`;
  const cases: [string, string, ImageBox | null][] = [
    ["base64", base64, box(800, 400)],
    ["base64 with white space in it", spaced, box(800, 400)],
    ["percent-escaped bytes", escaped, box(800, 400)],
    ["a long image: only its beginning is decoded", `${base64}${"A".repeat(3_000_000)}`, box(800, 400)],
    ["not a raster image", "data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg'/>", null],
    ["not base64", "data:image/png;base64,*&^%", null],
  ];
  for (const [name, address, want] of cases) {
    it(`reads the box of ${name}`, () => expect(inlineImageBox(address)).toEqual(want));
  }

  it("puts it on an inline image that loads, not on one held back to be refused", () => {
    const holder = document.createElement("div");
    holder.innerHTML = `<img src="${base64}"><img ${HELD_SRC_ATTR}="${base64}">`;
    applyImageBoxes(holder, new Map());
    expect(Array.from(holder.querySelectorAll("img"), (i) => i.getAttribute("width"))).toEqual(["800", null]);
  });
});
