// Documents that once froze the window, each opened in a fresh program in the real window: the
// time from the drop to the render's status line, and the longest gap between two frames the
// page painted meanwhile (the window answers nothing during such a gap), and the peak memory of
// all the program's processes until then. Documents of diagrams are then read through, a screen
// at a time, with the same figures. Prints a table and asserts nothing. Usage (after `make build`, under Xvfb):
//   node scripts/bench-freeze.mjs [part of a name …]
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { sectionsDocument, sequenceDiagramsDocument, smallDiagramsDocument } from "../../ui/scripts/bench/documents.mjs";
import { Profile, launchQuex, sleep } from "../support/harness.js";
import { processTree, treePss } from "../support/processes.js";

const LIMIT_MS = 60_000;
// Reading through: one screen further every READ_STEP_MS, for READ_LIMIT_MS at most.
const READ_STEP_MS = 100;
const READ_LIMIT_MS = 60_000;

const repeat = (text, n) => text.repeat(n);

function nestedList(depth) {
  const lines = [];
  for (let i = 0; i < depth; i++) lines.push(`${"  ".repeat(i)}- level ${i}`);
  return `${lines.join("\n")}\n`;
}

/** Name, the document text, and whether it is then read through. */
export const FREEZING_DOCUMENTS = [
  ["50,000 [ then ]", `${repeat("[", 50_000)}${repeat("]", 50_000)}\n`],
  ["*a × 40,000", `${repeat("*a ", 40_000)}\n`],
  ["k1: &a1 [*a0] lines", Array.from({ length: 12_000 }, (_, i) => `k${i + 1}: &a${i + 1} [*a${i}]`).join("\n") + "\n"],
  ["[a]( nested 20,000", `${repeat("[a](", 20_000)}\n`],
  ["$a × 200,000", `${repeat("$a ", 200_000)}\n`],
  ["list nested 1,000", nestedList(1_000)],
  ["quotes nested 10,000", `${repeat("> ", 10_000)}x\n`],
  ["emphasis nested 5,000", `${repeat("*_", 5_000)}x${repeat("_*", 5_000)}\n`],
  ["ordinary chapter 1 MB", sectionsDocument({ bytes: 1_000_000, title: "Chapter" })],
  ["300 sequence diagrams", sequenceDiagramsDocument(300, 60), true],
  ["2,000 small diagrams", smallDiagramsDocument(2000), true],
];

// In the page: watches frames and the status line, then drops the file on the window.
function startMeasure(file) {
  const t0 = performance.now();
  const result = { done: false, status: "", ms: 0, worstGap: 0 };
  window.__freeze = result;
  let last = performance.now();
  const frame = () => {
    const now = performance.now();
    result.worstGap = Math.max(result.worstGap, now - last);
    last = now;
    if (!result.done) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const before = document.querySelector("footer.statusbar > span")?.textContent ?? "";
  // Done when the article holds the enhanced document, or when the status line reports a failure.
  const settled = () => {
    const article = document.querySelector("#qx-content");
    const count = article?.getAttribute("data-insertion");
    return count && article.getAttribute("data-settled") === count;
  };
  const observer = new MutationObserver(() => {
    const status = document.querySelector("footer.statusbar > span")?.textContent ?? "";
    const failed = status !== before && /失败|fail/i.test(status);
    if (settled() || failed) {
      result.status = status;
      result.ms = performance.now() - t0;
      observer.disconnect();
      // One more frame: the gap until the result is on screen counts too.
      requestAnimationFrame(() => setTimeout(() => (result.done = true), 50));
    }
  });
  observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  window.__quexEmit("drag-drop", JSON.stringify({ type: "drop", paths: [file] }));
}

// In the page: scrolls the reading pane a screen further every `stepMs` until its end or `limitMs`,
// watching frames; then counts the drawings the article holds.
function readThrough(stepMs, limitMs) {
  const pane = document.querySelector("main.content");
  const t0 = performance.now();
  const result = { done: false, ms: 0, worstGap: 0, screens: 0, end: false, drawn: 0 };
  window.__reading = result;
  let last = performance.now();
  const frame = () => {
    const now = performance.now();
    result.worstGap = Math.max(result.worstGap, now - last);
    last = now;
    if (!result.done) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const step = () => {
    result.end = pane.scrollTop + pane.clientHeight >= pane.scrollHeight - 1;
    if (result.end || performance.now() - t0 > limitMs) {
      result.ms = performance.now() - t0;
      result.drawn = document.querySelectorAll("#qx-content .mermaid-svg").length;
      result.done = true;
      return;
    }
    pane.scrollTop += pane.clientHeight;
    result.screens++;
    setTimeout(step, stepMs);
  };
  setTimeout(step, stepMs);
}

// Polls `probe` in the page until it reports done or `limitMs` passes; null when it never did.
async function pollPage(app, probe, limitMs) {
  const t0 = Date.now();
  while (Date.now() - t0 < limitMs) {
    await sleep(250);
    // A frozen page does not answer, and the driver may wait for it without end: ask again.
    const r = await Promise.race([app.settle(probe).catch(() => null), sleep(5_000).then(() => null)]);
    if (r?.ok && r.value?.done) return r.value;
  }
  return null;
}

async function measure(name, text, read, folder) {
  const file = path.join(folder, `${name.replace(/[^a-z0-9]+/gi, "-")}.md`);
  writeFileSync(file, text);
  const app = await launchQuex({ profile: new Profile() });
  // Sampled on a timer of its own: a frozen page holds the loop below for seconds.
  let peakPss = 0;
  let sampler;
  try {
    // A drop before the home screen is up finds no one listening.
    for (let i = 0; i < 100 && !(await app.evaluate(() => document.querySelector(".home") !== null)); i++) await sleep(100);
    await app.evaluate(startMeasure, file);
    const t0 = Date.now();
    sampler = setInterval(() => (peakPss = Math.max(peakPss, treePss(app.driverProcess.pid))), 200);
    const result = await pollPage(app, () => window.__freeze, LIMIT_MS + 10_000);
    const wall = Date.now() - t0;
    const opened = { name, kb: Buffer.byteLength(text) / 1024, result, wall, peakPss };
    // A program still frozen past the limit is killed: closing it would wait for the page.
    if (!result) for (const pid of processTree(app.driverProcess.pid)) if (pid !== app.driverProcess.pid) process.kill(pid, "SIGKILL");
    if (!result || !read) return { opened, reading: null };
    peakPss = 0;
    await app.evaluate(readThrough, READ_STEP_MS, READ_LIMIT_MS);
    const reading = await pollPage(app, () => window.__reading, READ_LIMIT_MS + 10_000);
    return { opened, reading: reading && { ...reading, peakPss } };
  } finally {
    clearInterval(sampler);
    await Promise.race([app.quit().catch(() => {}), sleep(30_000)]);
  }
}

const megabytes = (bytes) => `${(bytes / 2 ** 20).toFixed(0)} MiB`;

function readingLine(reading) {
  if (!reading) return "not done";
  const where = reading.end ? "to the end" : "not to the end";
  return (
    `${`${(reading.ms / 1000).toFixed(2)} s`.padStart(19)}   ${`${(reading.worstGap / 1000).toFixed(2)} s`.padStart(17)}   ` +
    `${megabytes(reading.peakPss).padStart(8)}   ${reading.screens} screens ${where}, ${reading.drawn} drawings held`
  );
}

const only = process.argv.slice(2);
const folder = mkdtempSync(path.join(os.tmpdir(), "quex-freeze-"));
try {
  console.log("document                  size      to status   longest frame gap   peak PSS   status");
  for (const [name, text, read = false] of FREEZING_DOCUMENTS) {
    if (only.length > 0 && !only.some((part) => name.includes(part))) continue;
    const { opened, reading } = await measure(name, text, read, folder);
    const { kb, result, wall, peakPss } = opened;
    const size = `${kb.toFixed(0)} KB`.padStart(8);
    const pss = megabytes(peakPss).padStart(8);
    if (!result) {
      console.log(`${name.padEnd(24)}${size}  not done in ${(wall / 1000).toFixed(0)} s, peak PSS ${pss.trim()}`);
      continue;
    }
    const status = result.status.length > 40 ? `${result.status.slice(0, 40)}…` : result.status;
    console.log(
      `${name.padEnd(24)}${size}  ${`${(result.ms / 1000).toFixed(2)} s`.padStart(9)}   ` +
        `${`${(result.worstGap / 1000).toFixed(2)} s`.padStart(17)}   ${pss}   ${status}`,
    );
    if (read) console.log(`  read through          ${readingLine(reading)}`);
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
