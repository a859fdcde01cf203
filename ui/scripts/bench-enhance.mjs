// Enhancement and search timings in Chromium with the fake host: a search keystroke on a 1 MB
// document and on one with 20 diagrams, and the enhancement of 20 diagrams and 50 local images,
// alone and spread through 1 MB of prose.
// Usage: node scripts/bench-enhance.mjs [keystrokes] [--contain]   (default 10 keystrokes; after npm run build)
// --contain adds `content-visibility: auto` to the article's blocks first: an experiment with a
// stylesheet rule the page does not have. Prints figures and asserts nothing.
import { fakeHostScript } from "./loadFakeHost.mjs";
import { armKeystroke } from "./bench/inPage.mjs";
import { diagramDocument, sectionsDocument } from "../../testdata/generated.mjs";
import { PIXEL_PNG_URL } from "../../testdata/png.mjs";
import { launchChromium, serveDist } from "../browser/support/harness.mjs";
import { pageScript } from "../browser/support/pageScript.mjs";

const KEYS = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a)) ?? 10);
const CONTAIN = process.argv.includes("--contain");

// The end table: it is wrapped only when a run has handled every diagram and image.
const END = "\n\n| end-of-run |\n|---|\n| x |\n";

// In the page: drops `path` onto the window when given, then resolves when the article's next
// run ends: the times from the insertion to the run's end and to the last drawn diagram, and from
// the trigger (the drop, or the next input, change or click) to the frame after the run. The
// insertion is when the article's content is replaced under a new counter: a long document is
// built aside while the old content (already enhanced) stays shown.
function awaitRun(path) {
  return new Promise((resolve) => {
    const before = document.querySelector("#qx-content")?.getAttribute("data-insertion") ?? null;
    let triggered = 0;
    let inserted = 0;
    let diagrams = 0;
    const onTrigger = () => (triggered ||= performance.now());
    for (const type of ["input", "change", "click"])
      window.addEventListener(type, onTrigger, { capture: true, once: true });
    const check = (records) => {
      const article = document.querySelector("#qx-content");
      const count = article?.getAttribute("data-insertion") ?? null;
      if (!article || count === null || count === before) return;
      if (!inserted && records.some((r) => r.type === "childList" && r.target === article))
        inserted = performance.now();
      if (!inserted) return;
      if (!diagrams && article.querySelector(".mermaid-svg") && !article.querySelector(".mermaid-loading"))
        diagrams = performance.now() - inserted;
      const tables = article.querySelectorAll("table");
      if (
        tables[tables.length - 1]?.parentElement?.classList.contains("table-wrap") &&
        article.getAttribute("data-settled") === count
      ) {
        observer.disconnect();
        const run = performance.now() - inserted;
        requestAnimationFrame(() => setTimeout(() => resolve({ run, diagrams, total: performance.now() - triggered })));
      }
    };
    const observer = new MutationObserver(check);
    observer.observe(document.body, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ["class", "data-insertion", "data-settled"],
    });
    if (path) {
      triggered = performance.now();
      window.__quexFake.emit("drag-drop", { type: "drop", paths: [path] });
    }
  });
}

// In the page: the parts of one keystroke timed on their own with the bundled search functions,
// each the median of three rounds.
/* global QuexSearch -- defined by the bundled search script */
function timeParts(needle) {
  const article = document.querySelector("#qx-content");
  const rounds = [];
  for (let i = 0; i < 3; i++) {
    const t1 = performance.now();
    QuexSearch.highlightHits(article, QuexSearch.plainQuery(needle));
    const t2 = performance.now();
    void article.getBoundingClientRect().height;
    const t3 = performance.now();
    QuexSearch.clearHits(article);
    const t4 = performance.now();
    void article.getBoundingClientRect().height;
    rounds.push({ highlight: t2 - t1, layout: t3 - t2, clear: t4 - t3 });
  }
  const mid = (key) => rounds.map((r) => r[key]).sort((a, b) => a - b)[1];
  return { highlight: mid("highlight"), layout: mid("layout"), clear: mid("clear") };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (ms) => `${Math.round(ms)} ms`;

async function openPage(browser, server, files, assets) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 }, locale: "zh-CN" });
  await context.addInitScript(fakeHostScript({ files, assets, delayMs: 1 }));
  const page = await context.newPage();
  page.on("crash", () => console.error("the page crashed"));
  await page.goto(server.url);
  await page.locator(".home").waitFor();
  if (CONTAIN)
    await page.addStyleTag({
      content: ".qx-content > * { content-visibility: auto; contain-intrinsic-size: auto 3em; }",
    });
  return { context, page };
}

async function keystrokes(page, text) {
  const box = page.locator("input.search");
  await box.click();
  const results = [];
  for (const ch of text) {
    await page.evaluate(armKeystroke);
    await page.keyboard.type(ch);
    results.push(await page.evaluate(() => window.__benchKey));
  }
  await box.fill("");
  return results;
}

const server = await serveDist();
const browser = await launchChromium();
const script = await pageScript("scripts/bench/searchEntry.ts", "QuexSearch");
if (CONTAIN) console.log("experiment: the article's blocks with content-visibility: auto");
try {
  {
    const content = sectionsDocument({ bytes: 1_000_000 }) + END;
    const { context, page } = await openPage(browser, server, { "/bench/1mb.md": { content } });
    const first = await page.evaluate(awaitRun, "/bench/1mb.md");
    console.log(`1 MB document (${content.length} chars): first run after insertion ${fmt(first.run)}`);
    await page.evaluate(script);
    await page.evaluate((c) => void (window.__benchContent = c), content);
    const typed = "section 12".slice(0, Math.max(1, KEYS));
    const keys = await keystrokes(page, typed);
    for (const [i, k] of keys.entries()) {
      console.log(
        `  keystroke "${typed.slice(0, i + 1)}": marks placed ${fmt(k.marked)}, next frame ${fmt(k.painted)} (${k.marks} marks)`,
      );
    }
    console.log(
      `  keystroke median: marks placed ${fmt(median(keys.map((k) => k.marked)))}, next frame ${fmt(median(keys.map((k) => k.painted)))}`,
    );
    for (const needle of ["s", "section 12"]) {
      const parts = await page.evaluate(timeParts, needle);
      console.log(
        `  parts for "${needle}": highlightHits ${fmt(parts.highlight)}, the layout it causes ${fmt(parts.layout)}, clearHits ${fmt(parts.clear)}`,
      );
    }
    // What a keystroke costs when it re-inserts the HTML and re-runs the enhancement, as the
    // viewer did before marks were redone in place; a language change still takes that way.
    const rerun = page.evaluate(awaitRun, null);
    await page.locator("select.lang").selectOption("en");
    const full = await rerun;
    console.log(
      `  full re-insertion and enhancement (a language change): ${fmt(full.total)} to the next frame, of which the run ${fmt(full.run)}`,
    );
    await context.close();
  }
  {
    const assets = Object.fromEntries(Array.from({ length: 50 }, (_, i) => [`pics/p${i}.png`, PIXEL_PNG_URL]));
    /** @type {[string, number, number, number][]} */
    const cases = [
      ["20 diagrams", 20, 0, 0],
      ["20 diagrams and 50 local images", 20, 50, 0],
      // Where the article is long, every layout the engine forces while drawing is costly.
      ["1 MB of prose with 8 diagrams and 50 local images", 8, 50, 1_000_000],
    ];
    for (const [label, diagrams, images, prose] of cases) {
      const content = diagramDocument(diagrams, images, prose) + END;
      const { context, page } = await openPage(browser, server, { "/bench/diagrams.md": { content } }, assets);
      const first = await page.evaluate(awaitRun, "/bench/diagrams.md");
      const again = page.evaluate(awaitRun, null);
      await page.locator(".topbar button.icon", { hasText: /🌙|☀️/ }).click();
      const redraw = await again;
      console.log(
        `${label}: enhancement ${fmt(first.run)} with the engine's first load (diagrams drawn ${fmt(first.diagrams)}),` +
          ` ${fmt(redraw.run)} again in the other theme (diagrams drawn ${fmt(redraw.diagrams)}; ${fmt(redraw.total)} from the click to the next frame)`,
      );
      if (images === 0) {
        const keys = await keystrokes(page, "start".slice(0, Math.max(1, KEYS)));
        console.log(
          `  keystroke median: marks placed ${fmt(median(keys.map((k) => k.marked)))}, next frame ${fmt(median(keys.map((k) => k.painted)))}`,
        );
      }
      await context.close();
    }
  }
} finally {
  await browser.close();
  await server.close();
}
