// Remote content really blocked: a document full of remote references makes no request while remote images are off.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { openDocument, recordRequests } from "./support/documents";
import { openViewer } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

const R = "https://remote.example.test";

// Every way rendered content can name a remote image or media file, each with its own address.
const VECTORS = [
  `![markdown](${R}/md.png)`,
  `![protocol-relative](//remote.example.test/proto.png)`,
  `<img src="${R}/raw.png">`,
  `<img src="HTTPS://remote.example.test/upper.png">`,
  `<img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" srcset="${R}/srcset.png 2x">`,
  `<picture><source srcset="${R}/source.png"><img src="pics/a.png"></picture>`,
  `<video poster="${R}/poster.png" src="${R}/video.mp4"></video>`,
  `<audio src="${R}/audio.mp3"></audio>`,
  `<svg width="20" height="20"><image href="${R}/svg-image.png" width="10" height="10"></image><image xlink:href="${R}/svg-xlink.png" width="10" height="10"></image><filter id="f"><feImage href="${R}/feimage.png"></feImage></filter><rect filter="url(#f)" width="5" height="5"></rect><use href="${R}/use.svg#a"></use><rect fill="url(${R}/fill.svg#g)" width="5" height="5"></rect></svg>`,
  `<div style="background:url(${R}/style-bg.png)">bg</div>`,
  `<div style="background-image:url('${R}/style-quoted.png'); width: 10px; height: 10px">quoted</div>`,
  `<div style="background:u\\72l(${R}/style-escaped.png)">escaped</div>`,
  `<div style="background-image:image-set('${R}/image-set.png' 1x); width: 10px; height: 10px">image-set</div>`,
  `<ul style="list-style-image:url(${R}/list.png)"><li>list</li></ul>`,
  `<span style="cursor:url(${R}/cursor.png),auto">cursor</span>`,
  `<div style="border: 5px solid; border-image:url(${R}/border.png) 30 round">border</div>`,
  `<div style="-webkit-mask-image:url(${R}/mask.png); mask-image:url(${R}/mask2.png)">mask</div>`,
  `<input type="image" src="${R}/input.png">`,
  `<table background="${R}/table.png"><tr><td background="${R}/td.png">cell</td></tr></table>`,
  `<math><mglyph src="${R}/mglyph.png"></mglyph></math>`,
  "```mermaid\ngraph TD\n  A[\"<img src='" +
    R +
    "/mermaid-label.png'>\"] --> B[\"<span style='background:url(" +
    R +
    "/mermaid-style.png)'>s</span>\"]\n```",
  '```mermaid\n%%{init: {"themeCSS": "* { background-image: url(' +
    R +
    '/mermaid-themecss.png) }", "fontFamily": "x; background:url(' +
    R +
    '/mermaid-font.png)"}}%%\ngraph LR\n  X --> Y\n```',
  '```mermaid\n---\nconfig:\n  themeCSS: "* { background-image: url(' +
    R +
    '/mermaid-frontmatter.png) }"\n---\ngraph LR\n  P --> Q\n```',
  '```mermaid\nflowchart TD\n  I@{ img: "' +
    R +
    '/mermaid-shape.png", label: "img", pos: "t", h: 60, constraint: "on" }\n```',
  '```mermaid\nsequenceDiagram\n  Alice->>Bob: <img src="' +
    R +
    '/mermaid-seq.png">\n  Note right of Bob: <img src="' +
    R +
    '/mermaid-note.png">\n```',
];

const DOC = VECTORS.join("\n\n");

const remote = (urls: string[], base: string) => urls.filter((u) => !u.startsWith(base) && !u.startsWith("data:"));

describe("remote content", () => {
  it("makes no request outside the page while remote images are off", async () => {
    const v = await openViewer(browser, inject("baseUrl"), {
      bridge: { files: { "/d/r.md": { content: DOC } }, pending: { failFirst: 0, paths: ["/d/r.md"] } },
    });
    const requests = recordRequests(v.page);
    await v.page.locator(".qx-content .mermaid-block").first().waitFor();
    // Every diagram is drawn or failed and every image handled.
    await v.page.waitForFunction(
      () =>
        document.querySelectorAll(".qx-content .mermaid-loading").length === 0 &&
        document.querySelectorAll(".qx-content img[data-qx-src]").length === 0,
    );
    await v.page.waitForTimeout(1000);
    expect(remote(requests, inject("baseUrl"))).toEqual([]);
    // The image references are there as placeholders, each with its address.
    const placeholders = await v.page.locator(".qx-content .asset-placeholder").allTextContents();
    expect(placeholders.filter((t) => t.startsWith("🔒"))).toHaveLength(3);
    await v.close();
  });

  it("does request them once remote images are allowed", async () => {
    const v = await openDocument(browser, inject("baseUrl"), DOC, { storage: {} });
    const requests = recordRequests(v.page);
    await v.page.locator("label.chk input").check();
    await expect.poll(() => remote(requests, inject("baseUrl")).length, { timeout: 10_000 }).toBeGreaterThan(10);
    expect(requests).toContain(`${R}/md.png`);
    expect(requests).toContain(`${R}/style-bg.png`);
    await v.close();
  });
});
