// Viewer timings in Chromium with the fake host: open → render status for 1 MB and 10 MB, and one search keystroke.
// Usage: node scripts/bench-app.mjs [runs of 1 MB] [runs of 10 MB]   (defaults 3 and 1; after npm run build)
// Prints figures and asserts nothing.
import { fakeHostScript } from "./loadFakeHost.mjs";
import { armKeystroke } from "./bench/inPage.mjs";
import { sectionsDocument } from "../../testdata/generated.mjs";
import { launchChromium, serveDist } from "../browser/support/harness.mjs";

const runsSmall = Number(process.argv[2] ?? 3);
const runsLarge = Number(process.argv[3] ?? 1);

// In the page: opens `path` through a drop and resolves with the moments of status and insertion.
function timeOpen(path) {
  return new Promise((resolve) => {
    const t0 = performance.now();
    const marks = { insert: 0, status: 0, statusText: "" };
    const observer = new MutationObserver(() => {
      const article = document.querySelector("#qx-content");
      if (!marks.insert && article && article.childElementCount > 0) marks.insert = performance.now() - t0;
      const status = document.querySelector(".statusbar > span")?.textContent ?? "";
      if (!marks.status && status.startsWith("渲染完成")) {
        marks.status = performance.now() - t0;
        marks.statusText = status;
      }
      if (marks.insert && marks.status) {
        observer.disconnect();
        // The frame after insertion shows the document.
        requestAnimationFrame(() => setTimeout(() => resolve({ ...marks, painted: performance.now() - t0 })));
      }
    });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
    window.__quexFake.emit("drag-drop", { type: "drop", paths: [path] });
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (ms) => `${Math.round(ms)} ms`;

const server = await serveDist();
const browser = await launchChromium();
try {
  /** @type {[string, number, number][]} */
  const sizes = [
    ["1 MB", 1_000_000, runsSmall],
    ["10 MB", 10_000_000, runsLarge],
  ];
  for (const [label, bytes, runs] of sizes) {
    const content = sectionsDocument({ bytes });
    const path = `/bench/doc-${label.replace(" ", "")}.md`;
    const results = [];
    const keys = [];
    for (let run = 0; run < runs; run++) {
      const context = await browser.newContext({ viewport: { width: 960, height: 680 }, locale: "zh-CN" });
      await context.addInitScript(fakeHostScript({ files: { [path]: { content } }, delayMs: 1 }));
      const page = await context.newPage();
      await page.goto(server.url);
      await page.locator(".home").waitFor();
      results.push(await page.evaluate(timeOpen, path));
      if (label === "1 MB") {
        await page.locator("input.search").click();
        await page.evaluate(armKeystroke);
        await page.keyboard.type("s");
        keys.push(await page.evaluate(() => window.__benchKey));
      }
      await context.close();
    }
    const renderMs = results.map((r) => Number(/渲染完成 (\d+)ms/.exec(r.statusText)?.[1] ?? NaN));
    console.log(
      `open ${label} (${content.length} chars, ${runs} runs, median): render status ${fmt(median(results.map((r) => r.status)))}` +
        ` (renderMarkdown ${fmt(median(renderMs))}), article filled ${fmt(median(results.map((r) => r.insert)))},` +
        ` next frame ${fmt(median(results.map((r) => r.painted)))}`,
    );
    if (keys.length) {
      console.log(
        `search keystroke on ${label} (median): article re-filled ${fmt(median(keys.map((k) => k.marked)))},` +
          ` next frame ${fmt(median(keys.map((k) => k.painted)))}`,
      );
    }
  }
} finally {
  await browser.close();
  await server.close();
}
