// The same throughput figures inside headless Chromium, where the page really runs (jsdom's DOM,
// which the sanitizer walks in Node, is many times slower than a browser's).
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { build } from "vite";

/** The Chromium executable on PATH, or null. */
export function findChromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim() || null;
    } catch {
      // not installed under this name
    }
  }
  return null;
}

/** Builds the bench entry as one browser script in `outDir` and returns its path. */
export async function buildBrowserBundle(root, outDir) {
  await build({
    configFile: false,
    root,
    logLevel: "warn",
    build: {
      outDir,
      emptyOutDir: true,
      lib: {
        entry: "scripts/bench/entry.ts",
        formats: ["iife"],
        name: "QuexBench",
        fileName: () => "bench-browser.js",
      },
    },
  });
  return join(outDir, "bench-browser.js");
}

async function withPage(executablePath, bundlePath, work) {
  const { chromium } = await import("playwright-core");
  const browser = await chromium.launch({
    executablePath,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
  try {
    const page = await browser.newPage();
    await page.setContent("<!doctype html><html><body></body></html>");
    await page.addScriptTag({ path: bundlePath });
    return await work(page);
  } finally {
    await browser.close();
  }
}

/** Renders each case ({name, text}) once in Chromium; returns rows {name, seconds, outcome}. */
export async function browserPathological(executablePath, bundlePath, cases) {
  return withPage(executablePath, bundlePath, async (page) => {
    const rows = [];
    for (const { name, text } of cases) {
      const row = await page.evaluate(async (text) => {
        const start = performance.now();
        let outcome;
        try {
          const result = await globalThis.QuexBench.renderMarkdown(text);
          outcome = `ok, ${result.html.length} chars of HTML`;
        } catch (error) {
          outcome = `rejected: ${String(error?.message ?? error)
            .split("\n")[0]
            .slice(0, 60)}`;
        }
        return { seconds: (performance.now() - start) / 1000, outcome };
      }, text);
      rows.push({ name, ...row });
    }
    return rows;
  });
}

/**
 * Runs `docs` ([name, text, runs]) through bare markdown-it and renderMarkdown in Chromium; returns
 * rows {name, chars, bareMs, quexMs, sanitizeMs} with the best time of each.
 */
export async function browserThroughput(executablePath, bundlePath, docs) {
  return withPage(executablePath, bundlePath, async (page) => {
    const rows = [];
    for (const [name, text, runs] of docs) {
      const row = await page.evaluate(
        async ({ text, runs }) => {
          const q = globalThis.QuexBench;
          const bare = q.markdownIt({ html: true, linkify: true });
          const best = async (fn) => {
            await fn();
            let min = Infinity;
            for (let i = 0; i < runs; i++) {
              const t = performance.now();
              await fn();
              min = Math.min(min, performance.now() - t);
            }
            return min;
          };
          const bareMs = await best(() => bare.render(text));
          const quexMs = await best(() => q.renderMarkdown(text));
          const log = { headings: [], slugCounts: new Map() };
          const html = q.parseMarkdown(q.splitFrontMatter(text).body, log);
          const sanitizeMs = await best(() => q.sanitizeHtml(html));
          return { bareMs, quexMs, sanitizeMs, htmlChars: html.length };
        },
        { text, runs },
      );
      rows.push({ name, chars: text.length, ...row });
    }
    return rows;
  });
}
