// Rendering benchmark: prints figures, asserts nothing. Builds the pipeline for Node, gives it a
// jsdom window (the sanitizer needs a DOM) and times it against bare markdown-it on the same texts.
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { build } from "vite";
import { JSDOM } from "jsdom";
import markdownIt from "markdown-it";
import { footnoteDocument, formulaDocument, mixedDocument } from "../../testdata/generated.mjs";
import { pathologicalCases } from "./bench/pathological.mjs";
import { browserPathological, browserThroughput, buildBrowserBundle, findChromium } from "./bench/browser.mjs";

// jsdom holds a document's whole DOM in JavaScript objects: a 10 MB Markdown text (some 35 MB of
// HTML) needs more than Node's default heap. Run again with a larger one.
const HEAP_MB = 12_000;
if (!process.execArgv.some((a) => a.startsWith("--max-old-space-size"))) {
  const args = [`--max-old-space-size=${HEAP_MB}`, new URL(import.meta.url).pathname, ...process.argv.slice(2)];
  process.exit(spawnSync(process.execPath, args, { stdio: "inherit" }).status ?? 1);
}

const MB = 1024 * 1024;
const only = process.argv.slice(2);
const wants = (section) => only.length === 0 || only.includes(section);

const ROOT = new URL("..", import.meta.url).pathname;

async function buildPipeline() {
  // Inside node_modules, so that the build's bare imports resolve to the installed packages.
  const cache = new URL("../node_modules/.cache", import.meta.url).pathname;
  mkdirSync(cache, { recursive: true });
  const outDir = mkdtempSync(join(cache, "quex-bench-"));
  await build({
    configFile: false,
    root: ROOT,
    logLevel: "warn",
    build: { ssr: "scripts/bench/entry.ts", outDir, emptyOutDir: true, minify: false },
  });
  const dom = new JSDOM("<!doctype html><html><body></body></html>");
  globalThis.window = dom.window;
  globalThis.document = dom.window.document;
  const pipeline = await import(pathToFileURL(join(outDir, "entry.js")).href);
  return { pipeline, outDir, cleanUp: () => rmSync(outDir, { recursive: true, force: true }) };
}

function time(fn) {
  const start = performance.now();
  const value = fn();
  return { ms: performance.now() - start, value };
}

async function timeAsync(fn) {
  const start = performance.now();
  const value = await fn();
  return { ms: performance.now() - start, value };
}

// Best of `runs`, after one warm-up run unless told otherwise.
async function best(fn, runs, warmUp = true) {
  if (warmUp) await fn();
  let min = Infinity;
  for (let i = 0; i < runs; i++) min = Math.min(min, (await timeAsync(fn)).ms);
  return min;
}

const mbps = (chars, ms) => (chars / MB / (ms / 1000)).toFixed(2);
const pad = (s, n) => String(s).padEnd(n);

// [name, text, runs]; runs < 0 means that many runs without a warm-up (the slow jsdom cases).
/** @returns {[string, string, number][]} */
function throughputDocuments(node) {
  return [
    ["mixed 1 MB", mixedDocument(1 * MB), 3],
    ["mixed 10 MB", mixedDocument(10 * MB), node ? -1 : 2],
    ["formula-heavy 1 MB", formulaDocument(1 * MB), node ? -1 : 3],
    ["footnote-heavy 1 MB", footnoteDocument(1 * MB), node ? -1 : 3],
  ];
}

const HEADER = [pad("document", 22), pad("size", 9), pad("bare MB/s", 11), pad("quex MB/s", 11), "ratio"].join(" ");

async function throughput(pipeline) {
  const bare = markdownIt({ html: true, linkify: true });
  console.log("\n== Throughput in Node + jsdom: renderMarkdown against bare markdown-it, best of runs ==");
  console.log(HEADER);
  for (const [name, text, runs] of throughputDocuments(true)) {
    const bareMs = await best(() => bare.render(text), Math.abs(runs));
    const quexMs = await best(() => pipeline.renderMarkdown(text), Math.abs(runs), runs > 0);
    console.log(
      pad(name, 22),
      pad((text.length / MB).toFixed(2) + " MB", 9),
      pad(mbps(text.length, bareMs), 11),
      pad(mbps(text.length, quexMs), 11),
      (bareMs / quexMs).toFixed(2) + "×",
    );
  }
}

// Where the time of one render goes, stage by stage (the stages renderMarkdown runs in order).
function stages(pipeline) {
  console.log("\n== Stages of one render of the mixed 1 MB document (ms, second run) ==");
  const text = mixedDocument(1 * MB);
  let out;
  for (let run = 0; run < 2; run++) {
    const t = {};
    const split = time(() => pipeline.splitFrontMatter(text));
    t["front matter"] = split.ms;
    const log = { headings: [], slugCounts: new Map() };
    const parsed = time(() => pipeline.parseMarkdown(split.value.body, log));
    t["parse and render (markdown-it + rules)"] = parsed.ms;
    const clean = time(() => pipeline.sanitizeHtml(parsed.value));
    t["sanitize (DOMPurify/jsdom)"] = clean.ms;
    t["restore data-src"] = time(() => pipeline.restoreDiagramSources(clean.value)).ms;
    out = t;
  }
  for (const [k, v] of Object.entries(out)) console.log(pad(k, 30), v.toFixed(1));
}

// Same kind of document at growing sizes: time per MB stays flat when the work is linear. The
// parse stage (markdown-it with the pipeline's rules) is where quadratic traps
// live; the sanitizer's cost is jsdom's and shows in the throughput tables.
async function linearity(pipeline) {
  console.log("\n== Linearity of the parse stage: ms per MB at growing sizes (best of 2) ==");
  /** @type {[string, (bytes: number) => string][]} */
  const kinds = [
    ["mixed", mixedDocument],
    ["formula-heavy", formulaDocument],
    ["footnote-heavy", footnoteDocument],
  ];
  for (const [name, make] of kinds) {
    const row = [];
    for (const size of [0.25, 0.5, 1, 2]) {
      const text = make(size * MB);
      const ms = await best(() => pipeline.parseMarkdown(text, { headings: [], slugCounts: new Map() }), 2);
      row.push(`${size} MB: ${(ms / (text.length / MB)).toFixed(0)}`);
    }
    console.log(pad(name, 16), row.join("   "));
  }
}

async function browser(outDir) {
  console.log("\n== Throughput in headless Chromium (the page's real DOM for the sanitizer), best of runs ==");
  const executable = findChromium();
  if (!executable) {
    console.log("chromium not found on PATH: section skipped");
    return;
  }
  const bundle = await buildBrowserBundle(ROOT, join(outDir, "browser"));
  const rows = await browserThroughput(executable, bundle, throughputDocuments(false));
  console.log(HEADER, "   sanitizer share");
  for (const r of rows) {
    console.log(
      pad(r.name, 22),
      pad((r.chars / MB).toFixed(2) + " MB", 9),
      pad(mbps(r.chars, r.bareMs), 11),
      pad(mbps(r.chars, r.quexMs), 11),
      pad((r.bareMs / r.quexMs).toFixed(2) + "×", 8),
      `${((100 * r.sanitizeMs) / r.quexMs).toFixed(0)}% (${(r.htmlChars / MB).toFixed(1)} MB of HTML)`,
    );
  }
  if (!wants("pathological") && only.length > 0) return;
  console.log("\n== Pathological inputs in headless Chromium: one render each ==");
  for (const r of await browserPathological(executable, bundle, pathologicalCases())) {
    console.log(pad(r.name, 40), pad(r.seconds.toFixed(2) + " s", 9), r.outcome);
  }
}

async function pathological(pipeline) {
  console.log("\n== Pathological inputs: one render each (rejection = the parser gave up) ==");
  for (const { name, text } of pathologicalCases()) {
    const start = performance.now();
    let outcome;
    try {
      const result = await pipeline.renderMarkdown(text);
      outcome = `ok, ${result.html.length} chars of HTML`;
    } catch (error) {
      outcome = `rejected: ${String(error?.message ?? error)
        .split("\n")[0]
        .slice(0, 60)}`;
    }
    console.log(pad(name, 40), pad(((performance.now() - start) / 1000).toFixed(2) + " s", 9), outcome);
  }
}

function frontMatterBomb(pipeline) {
  console.log("\n== Front matter alias bomb ==");
  const { bomb } = pathologicalCases.frontMatter();
  const loaded = time(() => pipeline.splitFrontMatter(bomb));
  const shown = time(() => pipeline.frontMatterTable(loaded.value.frontMatter.data));
  console.log(
    `load ${loaded.ms.toFixed(1)} ms, capped table ${shown.ms.toFixed(1)} ms (${JSON.stringify(shown.value).length} chars)`,
  );
}

const { pipeline, outDir, cleanUp } = await buildPipeline();
try {
  if (wants("throughput")) await throughput(pipeline);
  if (wants("browser")) await browser(outDir);
  if (wants("stages")) stages(pipeline);
  if (wants("linearity")) await linearity(pipeline);
  if (wants("pathological")) await pathological(pipeline);
  if (wants("frontmatter")) frontMatterBomb(pipeline);
} finally {
  cleanUp();
}
