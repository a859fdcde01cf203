// The exported HTML file on its own: opened from another folder with file://, no network, dark screen behind it.
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { openExportPage, pressExport, scratchFolder, writtenFiles } from "./support/exportPage.mjs";
import { framedPng, pngDataUrl } from "./support/exportFiles";
import { statusText } from "./support/viewer";

let browser: Browser;
let folder: string;
beforeAll(async () => {
  browser = await launchChromium();
  folder = scratchFolder("quex-html-file-");
});
afterAll(async () => {
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

// Long enough to scroll and to print on more than one page.
const FILLER = Array.from(
  { length: 40 },
  (_, i) => `Paragraph ${i + 1} of the tour, with enough words in it to fill a line or two of the page.`,
);

const FEATURES = [
  "---",
  "title: The feature tour",
  "---",
  "",
  "# Feature tour",
  "",
  "Inline $e^{i\\pi} + 1 = 0$ and a display formula:",
  "",
  "$$",
  "\\int_0^1 x^2\\,dx = \\frac{1}{3}",
  "$$",
  "",
  "```mermaid",
  "graph TD; Start-->Finish",
  "```",
  "",
  "![picture](images/pic.png)",
  "",
  "```js",
  "const feature = 42;",
  "```",
  "",
  "| feature | state |",
  "|---|---|",
  "| tables | wrapped |",
  "",
  "![Remote chart of the tour](https://images.example.com/chart.png)",
  "",
  ...FILLER.flatMap((p) => [p, ""]),
].join("\n");

/** Opens FEATURES in the dark theme, marks a search text, exports the HTML file and returns its text. */
async function exportFeatures(): Promise<{ text: string; errors: string[] }> {
  const v = await openExportPage(browser, inject("baseUrl"), {
    theme: "dark",
    bridge: {
      files: { "/docs/feature.md": FEATURES },
      assets: { "images/pic.png": pngDataUrl(framedPng(240, 120)) },
      pending: { paths: ["/docs/feature.md"] },
      save: ["/out/feature.html"],
    },
  });
  await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成/);
  await v.page.locator(".qx-content .mermaid-block svg").waitFor({ timeout: 30_000 });
  await v.page.locator(".qx-content .table-wrap").waitFor();
  await v.page.locator("input.search").fill("feature");
  await v.page.locator(".qx-content mark.hit").first().waitFor();
  await pressExport(v.page, "html");
  await expect.poll(() => statusText(v.page), { timeout: 60_000 }).toBe("导出成功");
  const [file] = await writtenFiles(v.page);
  const errors = [...v.errors];
  await v.close();
  return { text: file.data, errors };
}

describe("the HTML file of a feature document exported in the dark theme", () => {
  it("opens offline from another folder with its diagram, formulas, fonts and images, titled and in its language, scrolls and prints on several pages, with nothing of the viewer", async () => {
    const { text, errors } = await exportFeatures();
    expect(errors).toEqual([]);
    const path = join(folder, "elsewhere.html");
    writeFileSync(path, text);
    console.info(`[browser] feature document as HTML: ${text.length} characters`);

    // The stylesheet's every reference stays inside the file.
    const css = text.slice(text.indexOf("<style>") + 7, text.indexOf("</style>"));
    expect(css).not.toContain("/assets/");
    const refs = [...css.matchAll(/url\(\s*["']?([^"')]{0,40})/g)].map((m) => m[1]);
    expect(refs.length).toBeGreaterThan(0);
    expect(refs.filter((r) => !r.startsWith("data:") && !r.startsWith("#"))).toEqual([]);
    expect(css).toContain("KaTeX_Main");

    const context = await browser.newContext({ viewport: { width: 960, height: 900 }, offline: true });
    const fileUrl = pathToFileURL(path).href;
    const requests: string[] = [];
    await context.route("**/*", (route) => {
      const url = route.request().url();
      requests.push(url);
      return url === fileUrl ? route.continue() : route.abort();
    });
    const page = await context.newPage();
    page.on("request", (r) => requests.push(r.url()));
    await page.goto(fileUrl);
    // The document's own title and language, set out for the reader's screen width.
    expect(await page.title()).toBe("The feature tour");
    expect(await page.evaluate(() => document.documentElement.lang)).toBe("en");
    expect(await page.locator('meta[name="viewport"]').getAttribute("content")).toBe(
      "width=device-width, initial-scale=1",
    );
    // The blocked remote image is the author's image again, not the viewer's notice.
    expect(
      await page.evaluate(() =>
        Array.from(document.querySelectorAll("img[src^='https:']"), (i) => [
          i.getAttribute("src"),
          i.getAttribute("alt"),
        ]),
      ),
    ).toEqual([["https://images.example.com/chart.png", "Remote chart of the tour"]]);
    expect(await page.locator(".asset-placeholder").count()).toBe(0);
    // It scrolls as a page, and prints on several.
    const scrolled = await page.evaluate(() => {
      window.scrollTo(0, document.documentElement.scrollHeight);
      return window.scrollY;
    });
    expect(scrolled).toBeGreaterThan(500);
    const printed = (await page.pdf({ format: "A4" })).toString("latin1");
    expect((printed.match(/\/Type\s*\/Page[^s]/g) ?? []).length).toBeGreaterThan(1);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.evaluate(() => document.fonts.ready.then(() => undefined));
    const facts = await page.evaluate(() => {
      const luminance = (colour: string) => {
        const [r, g, b] = (colour.match(/\d+(\.\d+)?/g) ?? []).map(Number);
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const nodeShape = document.querySelector(
        ".mermaid-block svg .node rect, .mermaid-block svg .node polygon, .mermaid-block svg .node path",
      );
      return {
        diagrams: Array.from(
          document.querySelectorAll(".mermaid-block"),
          (b) => b.querySelector(":scope > .mermaid-svg > svg") !== null,
        ),
        loading: document.querySelectorAll(".mermaid-loading").length,
        nodeFill: nodeShape ? luminance(getComputedStyle(nodeShape).fill) : -1,
        katexMain: document.fonts.check("12px KaTeX_Main"),
        loadedFaces: Array.from(document.fonts, (f) => (f.status === "loaded" ? f.family : "")).filter((f) => f !== ""),
        formulas: document.querySelectorAll(".katex").length,
        images: Array.from(document.images, (img) => ({ src: img.src.slice(0, 11), width: img.naturalWidth })),
        scripts: document.querySelectorAll("script").length,
        controls: document.querySelectorAll(".code-copy, .tbl-copy, button").length,
        marks: document.querySelectorAll("mark").length,
        themed: document.querySelectorAll("[data-theme]").length,
        bodyBackground: getComputedStyle(document.body).backgroundColor,
        codeText: document.querySelector(".code-block code")?.textContent ?? "",
      };
    });
    await page.screenshot({ path: join(folder, "..", "quex-html-file.png"), fullPage: true });
    await context.close();

    expect(facts.diagrams).toEqual([true]);
    expect(facts.loading).toBe(0);
    // Drawn again in the light theme: light node fills, where the dark theme's are near black.
    expect(facts.nodeFill).toBeGreaterThan(180);
    expect(facts.katexMain).toBe(true);
    expect(facts.loadedFaces).toEqual(expect.arrayContaining(["KaTeX_Main", "KaTeX_Math"]));
    expect(facts.formulas).toBeGreaterThanOrEqual(2);
    expect(facts.images).toEqual([
      { src: "data:image/", width: 240 },
      { src: "https://ima", width: 0 },
    ]);
    expect(facts.scripts).toBe(0);
    expect(facts.controls).toBe(0);
    expect(facts.marks).toBe(0);
    expect(facts.themed).toBe(0);
    expect(facts.bodyBackground).toBe("rgb(255, 255, 255)");
    expect(facts.codeText).toBe("const feature = 42;");
    // Only the remote image is asked for (and refused here): nothing else leaves the file.
    expect(
      requests.filter(
        (url) => url !== fileUrl && !url.startsWith("data:") && !url.startsWith("https://images.example.com/"),
      ),
    ).toEqual([]);
  });
});
