// The PDF's chunk drawings: a chunk drawn with the far blocks set aside must be the very drawing of
// the whole copy, and the copy the page breaks are measured on must be laid out as it is drawn.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { openExportPage } from "./support/exportBridge.mjs";
import { exportPartsScript } from "./support/pageScript.mjs";
import { statusText } from "./support/viewer";

// Every kind of top-level block, with the margins that collapse between them, many times over.
function mixedDocument(sections: number): string {
  const parts = ["# Band test", ""];
  for (let i = 1; i <= sections; i++) {
    parts.push(
      `## Section ${i}`,
      "",
      `Paragraph ${i} with **bold**, \`code\` and a formula $a_${i}^2$.[^n${i}]`,
      "",
      "- one",
      "- two",
      "  1. nested",
      "",
      "```js",
      `const v${i} = ${i};`,
      "```",
      "",
      "$$",
      `\\sum_{k=1}^{${i}} k = \\frac{${i}(${i}+1)}{2}`,
      "$$",
      "",
      "| a | b |",
      "|---|---|",
      `| ${i} | ${i * 2} |`,
      "",
      i % 2 ? "> [!NOTE]\n> A callout body." : "> A plain quotation.",
      "",
      "### Sub heading",
      "",
      "---",
      "",
      `[^n${i}]: Footnote ${i}.`,
      "",
    );
  }
  return parts.join("\n");
}

let browser: Browser;
let script: string;
beforeAll(async () => {
  [browser, script] = await Promise.all([launchChromium(), exportPartsScript()]);
}, 120_000);
afterAll(async () => {
  await browser?.close();
});

// In the page: draws the chunk [top, top + 9000) of a copy at W twice, from the whole copy and with
// the far blocks set aside, and compares the two drawings pixel by pixel.
async function compareChunk(top: number) {
  const band = Reflect.get(window, "QuexExport");
  const content = document.getElementById("qx-content");
  if (!content) throw new Error("no article");
  const width = 746;
  const drawing = band.mountOffscreenCopy(content, width);
  try {
    const height = Math.min(9000, drawing.container.scrollHeight - top);
    const options = { scale: 1, x: 0, y: top, width, height, windowWidth: width + 40, windowHeight: 2000 };
    const before = Array.from(drawing.copy.children);
    const whole = await band.snapshotElement(drawing.container, options);
    const putBack = band.setAsideOutside(drawing.copy, drawing.container, top, top + height);
    const during = drawing.copy.children.length;
    let banded;
    try {
      banded = await band.snapshotElement(drawing.container, options);
    } finally {
      putBack();
    }
    const after = Array.from(drawing.copy.children);
    const a = whole.getContext("2d").getImageData(0, 0, whole.width, whole.height).data;
    const b = banded.getContext("2d").getImageData(0, 0, banded.width, banded.height).data;
    let differing = 0;
    let inked = 0;
    for (let i = 0; i < a.length; i += 4) {
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) differing++;
      if (a[i] < 128) inked++;
    }
    return {
      total: drawing.container.scrollHeight,
      size: [whole.width, whole.height, banded.width, banded.height],
      differing,
      inked,
      blocks: before.length,
      during,
      restored: after.length === before.length && after.every((el, i) => el === before[i]),
    };
  } finally {
    drawing.remove();
  }
}

// In the page: the tops of every 25th block of the measured copy, and of the same blocks in the
// page copy html2canvas lays out and draws.
async function measuredAndDrawn() {
  const band = Reflect.get(window, "QuexExport");
  const content = document.getElementById("qx-content");
  if (!content) throw new Error("no article");
  const drawing = band.mountOffscreenCopy(content, 746);
  try {
    const measured = band.measureLayout(drawing, 8).blocks.map((b: { top: number }) => b.top);
    let drawn: number[] = [];
    await band.snapshotElement(drawing.container, {
      scale: 0.1,
      onclone: (doc: Document) => {
        band.prepareClone(doc);
        const copy = [...doc.body.children].find((el) => el.firstElementChild?.classList.contains("qx-content"));
        if (!copy?.firstElementChild) throw new Error("no copy in the capture's page");
        const origin = copy.getBoundingClientRect().top;
        drawn = Array.from(copy.firstElementChild.children, (el: Element) => el.getBoundingClientRect().top - origin);
      },
    });
    const pick = (tops: number[]) => tops.filter((_, i) => i % 25 === 0);
    return { measured: pick(measured), drawn: pick(drawn) };
  } finally {
    drawing.remove();
  }
}

async function openMixed() {
  const v = await openExportPage(browser, inject("baseUrl"), {
    bridge: { files: { "/docs/band.md": mixedDocument(70) }, open: ["/docs/band.md"] },
  });
  await v.page.locator("#qx-content").waitFor();
  await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成/);
  await v.page.evaluate(script);
  return v;
}

describe("the copy a PDF is cut from", () => {
  it("is measured as the capture lays it out, down to the last block", async () => {
    const v = await openMixed();
    try {
      const { measured, drawn } = await v.page.evaluate(measuredAndDrawn);
      expect(measured.length).toBeGreaterThan(20);
      expect(drawn).toEqual(measured);
    } finally {
      await v.close();
    }
  }, 120_000);
});

describe("a PDF chunk drawn with the far blocks set aside", () => {
  it.each([
    ["a chunk in the middle", 9000],
    ["the last chunk", 18000],
  ])("%s is the drawing of the whole copy, and every block is put back", async (_name, top) => {
    const v = await openMixed();
    try {
      const r = await v.page.evaluate(compareChunk, top);
      expect(r.total).toBeGreaterThan(18000 + 2000);
      expect(r.size[0]).toBe(r.size[2]);
      expect(r.size[1]).toBe(r.size[3]);
      // Most blocks stood aside, the drawing shows text, and not one pixel differs.
      expect(r.during).toBeLessThan(r.blocks / 2);
      expect(r.inked).toBeGreaterThan(10_000);
      expect(r.differing).toBe(0);
      expect(r.restored).toBe(true);
    } finally {
      await v.close();
    }
  }, 120_000);
});
