// Export benchmark: prints figures, asserts nothing. Times the PDF and Word exports of a long document
// (code, tables, formulas, diagrams) in Debian's Chromium through the fake host, with the renderer
// process's peak memory and, from a profiled run, where the time goes.
// Usage: node scripts/bench-export.mjs [sections]   (default 60, about 50 PDF pages; run after npm run build)
import { readFileSync, writeFileSync } from "node:fs";
import { chromiumPath, CHROMIUM_ARGS, serveDist } from "../e2e/support/harness.mjs";
import { installExportBridge, recordPrintCalls } from "../e2e/support/exportBridge.mjs";

const SECTIONS = Number(process.argv[2] ?? 60);
const MB = 1024 * 1024;

/** The benchmark document: `n` sections of text, code, a table and a formula, a diagram in every third. */
function benchDocument(n) {
  const parts = ["# Export benchmark", ""];
  for (let i = 1; i <= n; i++) {
    parts.push(
      `## Section ${i}`,
      "",
      `Section ${i} explains **how** the exporter lays out *long* documents, with \`inline code\`, a formula $a_${i}^2 + b^2$ and a [link](https://example.com/${i}). `.repeat(2),
      "",
      "```ts",
      ...Array.from({ length: 8 }, (_, k) => `const value${k} = compute(${i}, ${k}); // line ${k + 1}`),
      "```",
      "",
      "| Name | Value | Note |",
      "|------|------:|------|",
      ...Array.from({ length: 4 }, (_, k) => `| item ${i}.${k} | ${i * 10 + k} | row ${k} of section ${i} |`),
      "",
      "$$",
      `\\sum_{k=1}^{${i}} k^2 = \\frac{${i}(${i}+1)(2\\cdot ${i}+1)}{6}`,
      "$$",
      "",
    );
    if (i % 3 === 0) parts.push("```mermaid", `graph LR; A${i}[Start ${i}] --> B${i}{Check} --> C${i}[Done]; B${i} --> D${i}[Retry]`, "```", "");
  }
  return parts.join("\n");
}

function status(pid) {
  try {
    return readFileSync(`/proc/${pid}/status`, "utf8");
  } catch {
    return "";
  }
}

function kb(text, field) {
  const m = new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(text);
  return m ? Number(m[1]) * 1024 : 0;
}

/** The renderer processes of the browser, as the browser itself lists them. */
async function renderers(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  await cdp.detach();
  return processInfo.filter((p) => p.type === "renderer").map((p) => p.id);
}

/** Forgets the peak resident size so far (Linux: clear_refs 5), so VmHWM shows the peak from now. */
function resetPeak(pid) {
  try {
    writeFileSync(`/proc/${pid}/clear_refs`, "5");
    return true;
  } catch {
    return false;
  }
}

async function openDocument(browser, url, markdown) {
  const context = await browser.newContext({ viewport: { width: 960, height: 680 }, locale: "zh-CN" });
  await context.addInitScript(recordPrintCalls);
  await context.addInitScript(installExportBridge, {
    files: { "/bench/long.md": markdown },
    open: ["/bench/long.md"],
    save: ["/out/first", "/out/second"],
  });
  const page = await context.newPage();
  page.on("pageerror", (e) => console.error(`page error: ${e}`));
  await page.goto(url);
  await page.locator(".qx-content h1").waitFor({ timeout: 120_000 });
  // Every diagram drawn before the export starts.
  await page
    .waitForFunction(() => document.querySelectorAll(".qx-content .mermaid-loading").length === 0, null, { timeout: 180_000 })
    .catch(() => console.log("(some diagrams were still loading)"));
  return { context, page };
}

// In the page: presses the export button and resolves with the milliseconds until the file was written.
function timeExport(icon) {
  return new Promise((resolve, reject) => {
    const fake = window.__quexFake;
    const before = fake.written.length;
    const button = [...document.querySelectorAll(".actions button.icon")].find((b) => b.textContent === icon);
    if (!button) return reject(new Error(`no button ${icon}`));
    const started = performance.now();
    button.click();
    const poll = () => {
      if (fake.written.length > before) {
        const write = fake.calls.filter((c) => c.command.startsWith("write_")).at(-1);
        resolve({ ms: write.at - started, bytes: Math.floor((fake.written.at(-1).data.length * 3) / 4) });
      } else if (window.__printed.length > 0) reject(new Error("the export failed into the print dialog"));
      else setTimeout(poll, 20);
    };
    poll();
  });
}

/** Self time per script (by file name) from a CPU profile, largest first. */
function selfTimeByScript(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  const deltas = profile.timeDeltas ?? [];
  profile.samples.forEach((id, i) => {
    const node = byId.get(id);
    const url = node?.callFrame.url ?? "";
    const key = url ? url.slice(url.lastIndexOf("/") + 1).replace(/-[\w-]{8}\.js$/, ".js") : node?.callFrame.functionName || "(native)";
    self.set(key, (self.get(key) ?? 0) + (deltas[i] ?? 0) / 1000);
  });
  return [...self.entries()].sort((a, b) => b[1] - a[1]);
}

const EXPORTS = [
  { name: "PDF", icon: "🖨️" },
  { name: "Word", icon: "📄" },
];

const { chromium } = await import("playwright-core");
const server = await serveDist();
const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS });
const markdown = benchDocument(SECTIONS);
const size = `${(markdown.length / 1024).toFixed(0)} KB of Markdown`;
console.log(`Document: ${SECTIONS} sections, ${size} (Chromium ${browser.version()}, headless, 2 cores shared)`);
try {
  for (const e of EXPORTS) {
    // A fresh page (and renderer) per export, so one export's garbage does not weigh on the next.
    const { context, page } = await openDocument(browser, server.url, markdown);
    const facts = await page.evaluate(() => ({
      articleHeight: document.getElementById("qx-content").scrollHeight,
      diagrams: document.querySelectorAll(".qx-content .mermaid-block svg").length,
      formulas: document.querySelectorAll(".qx-content .math-block").length,
    }));
    const pids = await renderers(browser);
    const rssBefore = Math.max(0, ...pids.map((p) => kb(status(p), "VmRSS")));
    const resetOk = pids.map(resetPeak).every(Boolean);
    const run = await page.evaluate(timeExport, e.icon);
    const peak = Math.max(0, ...pids.map((p) => kb(status(p), "VmHWM")));
    const pages = await page.evaluate(() => {
      const data = atob(window.__quexFake.written.at(-1).data);
      return (data.match(/\/Type \/Page[^s]/g) ?? []).length;
    });
    console.log(
      `${e.name}: ${(run.ms / 1000).toFixed(1)} s, file ${(run.bytes / MB).toFixed(1)} MB${e.name === "PDF" ? `, ${pages} pages` : ""}; renderer RSS ${(rssBefore / MB).toFixed(0)} MB before, ` +
        `peak ${(peak / MB).toFixed(0)} MB during${resetOk ? "" : " (peak since the renderer started: clear_refs refused)"}; ` +
        `article ${facts.articleHeight} px, ${facts.formulas} formulas, ${facts.diagrams} diagrams`,
    );

    // The same export again under the CPU profiler: where the time goes.
    const cdp = await context.newCDPSession(page);
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 1000 });
    await cdp.send("Profiler.start");
    const profiled = await page.evaluate(timeExport, e.icon);
    const { profile } = await cdp.send("Profiler.stop");
    const top = selfTimeByScript(profile).slice(0, 6);
    const total = top.reduce((s, [, ms]) => s + ms, 0);
    console.log(`  profiled run ${(profiled.ms / 1000).toFixed(1)} s; self time by script:`);
    for (const [script, ms] of top) {
      console.log(`    ${script.padEnd(36)} ${(ms / 1000).toFixed(2)} s  ${((ms / total) * 100).toFixed(0)}% of the top six`);
    }
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
