// The render the viewer uses (parsed in a worker, each slice sanitized on the page as it
// arrives) against the one-shot render on the page's thread: the same result, field by field,
// on the project's documents, on what only the page can parse, and on a real-size book.
import { readFileSync, readdirSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { renderPartsScript } from "./support/pageScript.mjs";
import { bookText } from "../../testdata/book.mjs";
import { chapterText } from "../../testdata/chapter.mjs";

const ROOT = new URL("../..", import.meta.url).pathname;
const read = (path: string) => readFileSync(`${ROOT}${path}`, "utf8");

const DOCUMENTS: [string, string][] = [
  ["the sample", read("samples/sample.md")],
  ["the hostile fixture", read("testdata/hostile.md")],
  ["a chapter with diagrams, callouts, a table and a formula", chapterText(12)],
  [
    "front matter, footnotes and references across slices",
    `---\ntitle: T\ntags: [a, b]\n---\n\n${"Text with a note[^1] and a [ref][r].\n\n".repeat(2000)}[^1]: The note.\n\n[r]: https://example.com\n`,
  ],
  [
    "a named reference in a code block's info (read by the page)",
    "```&ouml;x\ncode\n```\n\n```mermaid\ngraph TD; a-->b\n```\n",
  ],
  ["a document past the parser's limits", `${"> ".repeat(10_000)}x\n`],
  ["the 1.2 MB book", bookText()],
];

let browser: Browser;
let page: Page;
let workerUrl: string;

beforeAll(async () => {
  browser = await launchChromium();
  page = await browser.newPage();
  const baseUrl = inject("baseUrl");
  await page.goto(baseUrl);
  await page.evaluate(await renderPartsScript());
  const name = readdirSync(`${ROOT}ui/dist/assets`).find((f) => /^renderWorker-.*\.js$/.test(f));
  if (!name) throw new Error("no parser worker in ui/dist: build the page first");
  workerUrl = new URL(`assets/${name}`, baseUrl).href;
});
afterAll(async () => {
  await browser?.close();
});

describe("the viewer's render and the one-shot render", () => {
  it.each(DOCUMENTS)("give the same result: %s", async (_name, text) => {
    const both = await page.evaluate(
      async ([text, url]) => {
        const R = (window as unknown as { QuexRender: typeof import("./support/renderEntry") }).QuexRender;
        const sources = (count: number) => Array.from({ length: count }, (_, i) => R.diagramSource(i));
        const once = await R.renderInPage(text);
        const onceSources = sources(once.mermaidCount);
        const worker = new Worker(url, { type: "module" });
        // The worker answers every slice; "page" would mean it handed the document back.
        let answers = 0;
        worker.addEventListener("message", () => answers++);
        const viewer = await R.renderInWorker(text, worker);
        worker.terminate();
        return { once, onceSources, viewer, viewerSources: sources(viewer.mermaidCount), answers };
      },
      [text, workerUrl] as const,
    );
    expect(both.answers).toBeGreaterThan(0);
    expect(both.viewer.html).toBe(both.once.html);
    expect(both.viewer).toEqual(both.once);
    expect(both.viewerSources).toEqual(both.onceSources);
  });
});
