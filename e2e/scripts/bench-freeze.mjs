// Documents that once froze the window, each opened in a fresh program in the real window: the
// time from the drop to the render's status line, and the longest gap between two frames the
// page painted meanwhile (the window answers nothing during such a gap). Prints a table and
// asserts nothing. Usage (after `make build`, under Xvfb):
//   node scripts/bench-freeze.mjs [part of a name …]
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { sectionsDocument } from "../../ui/scripts/bench/documents.mjs";
import { Profile, launchQuex, sleep } from "../support/harness.js";
import { processTree } from "../support/processes.js";

const LIMIT_MS = 60_000;

const repeat = (text, n) => text.repeat(n);

function nestedList(depth) {
  const lines = [];
  for (let i = 0; i < depth; i++) lines.push(`${"  ".repeat(i)}- level ${i}`);
  return `${lines.join("\n")}\n`;
}

/** Name, then the document text. */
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

async function measure(name, text, folder) {
  const file = path.join(folder, `${name.replace(/[^a-z0-9]+/gi, "-")}.md`);
  writeFileSync(file, text);
  const app = await launchQuex({ profile: new Profile() });
  try {
    // A drop before the home screen is up finds no one listening.
    for (let i = 0; i < 100 && !(await app.evaluate(() => document.querySelector(".home") !== null)); i++) await sleep(100);
    await app.evaluate(startMeasure, file);
    const t0 = Date.now();
    let result = null;
    while (Date.now() - t0 < LIMIT_MS + 10_000) {
      await sleep(250);
      // A frozen page does not answer, and the driver may wait for it without end: ask again.
      const r = await Promise.race([app.settle(() => window.__freeze).catch(() => null), sleep(5_000).then(() => null)]);
      if (r?.ok && r.value?.done) {
        result = r.value;
        break;
      }
    }
    const wall = Date.now() - t0;
    // A program still frozen past the limit is killed: closing it would wait for the page.
    if (!result) for (const pid of processTree(app.driverProcess.pid)) if (pid !== app.driverProcess.pid) process.kill(pid, "SIGKILL");
    return { name, kb: Buffer.byteLength(text) / 1024, result, wall };
  } finally {
    await Promise.race([app.quit().catch(() => {}), sleep(30_000)]);
  }
}

const only = process.argv.slice(2);
const folder = mkdtempSync(path.join(os.tmpdir(), "quex-freeze-"));
try {
  console.log("document                  size      to status   longest frame gap   status");
  for (const [name, text] of FREEZING_DOCUMENTS) {
    if (only.length > 0 && !only.some((part) => name.includes(part))) continue;
    const { kb, result, wall } = await measure(name, text, folder);
    const size = `${kb.toFixed(0)} KB`.padStart(8);
    if (!result) {
      console.log(`${name.padEnd(24)}${size}  not done in ${(wall / 1000).toFixed(0)} s`);
      continue;
    }
    const status = result.status.length > 40 ? `${result.status.slice(0, 40)}…` : result.status;
    console.log(
      `${name.padEnd(24)}${size}  ${`${(result.ms / 1000).toFixed(2)} s`.padStart(9)}   ` +
        `${`${(result.worstGap / 1000).toFixed(2)} s`.padStart(17)}   ${status}`,
    );
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
