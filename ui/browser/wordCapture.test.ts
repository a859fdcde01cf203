// Word pictures drawn in batches must be the pictures drawn one by one.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { openExportPage } from "./support/exportPage.mjs";
import { exportPartsScript } from "./support/pageScript.mjs";
import { statusText } from "./support/viewer";

let browser: Browser;
let script: string;
beforeAll(async () => {
  [browser, script] = await Promise.all([launchChromium(), exportPartsScript()]);
}, 120_000);
afterAll(async () => {
  await browser?.close();
});

// Formulas of different sizes, and diagrams tall enough that a batch takes more than one drawing.
function picturesDocument(): string {
  const parts = ["# Pictures", ""];
  for (let i = 1; i <= 6; i++) {
    parts.push(
      "$$",
      i % 2 ? `\\int_0^{${i}} x^${i}\\,dx` : `\\begin{pmatrix} a & ${i} \\\\ c & d \\end{pmatrix}`,
      "$$",
      "",
    );
    const steps = Array.from({ length: 4 + i }, (_, k) => `  S${k} --> S${k + 1}`).join("\n");
    parts.push("```mermaid", "graph TD", steps, "```", "", `Text between ${i}.`, "");
  }
  return parts.join("\n");
}

// In the page: every candidate pictured alone and in batches; the pictures compared pixel by pixel.
async function compareCaptures() {
  const parts = Reflect.get(window, "QuexExport");
  const content = document.getElementById("qx-content");
  if (!content) throw new Error("no article");
  const candidates: Element[] = parts.captureCandidates(content);
  const pixels = async (url: string) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    const canvas = document.createElement("canvas");
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = canvas.getContext("2d");
    if (!ctx) throw new Error("no 2d context");
    ctx.drawImage(img, 0, 0);
    return ctx.getImageData(0, 0, canvas.width, canvas.height).data;
  };
  const alone = [];
  for (const el of candidates) alone.push(await parts.captureElementImage(el, parts.snapshotElement));
  const batched = await parts.captureElementImages(candidates, parts.snapshotElement);
  const rows = [];
  for (let i = 0; i < candidates.length; i++) {
    const r = batched[i];
    if (r.status !== "fulfilled") {
      rows.push({ kind: candidates[i].className, error: String(r.reason) });
      continue;
    }
    const a = await pixels(alone[i].url);
    const b = await pixels(r.value.url);
    let differing = 0;
    for (let p = 0; p < Math.min(a.length, b.length); p += 4) {
      if (a[p] !== b[p] || a[p + 1] !== b[p + 1] || a[p + 2] !== b[p + 2]) differing++;
    }
    rows.push({
      kind: candidates[i].className,
      alone: [alone[i].w, alone[i].h],
      batched: [r.value.w, r.value.h],
      differing,
    });
  }
  return { rows, batchHeight: candidates.reduce((h, el) => h + el.getBoundingClientRect().height, 0) };
}

describe("Word pictures drawn in batches", () => {
  it("are the pictures drawn one by one, at the same size, across more than one drawing", async () => {
    const v = await openExportPage(browser, inject("baseUrl"), {
      bridge: { files: { "/docs/pictures.md": picturesDocument() }, pending: { paths: ["/docs/pictures.md"] } },
    });
    try {
      await v.page.locator("#qx-content").waitFor();
      await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成/);
      // Diagrams are drawn as they come near the screen: each is brought there in turn.
      const blocks = await v.page.locator(".mermaid-block").all();
      expect(blocks).toHaveLength(6);
      for (const block of blocks) {
        await block.scrollIntoViewIfNeeded();
        await block.locator(".mermaid-svg svg").waitFor({ timeout: 60_000 });
      }
      expect(await v.page.locator(".mermaid-block svg").count()).toBe(6);
      await v.page.evaluate(script);
      const { rows, batchHeight } = await v.page.evaluate(compareCaptures);
      expect(batchHeight).toBeGreaterThan(4000);
      expect(rows.map((r) => r.kind.split(" ")[0])).toEqual(Array(6).fill(["math-block", "mermaid-block"]).flat());
      for (const r of rows) {
        expect(r.error).toBeUndefined();
        expect(r.batched).toEqual(r.alone);
        expect(r.differing).toBe(0);
      }
    } finally {
      await v.close();
    }
  }, 180_000);
});
