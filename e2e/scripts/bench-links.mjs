// Following a link to a 50 KB document against opening the same document by a drop, each in a
// fresh program in the real window: the time from the click (or the drop) to the frame that first
// shows the new document's top. Prints medians and asserts nothing. Usage (after `make build`,
// under Xvfb):  node scripts/bench-links.mjs [runs]
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { sectionsDocument } from "../../testdata/generated.mjs";
import { Profile, launchQuex, sleep } from "../support/harness.js";

const RUNS = Number(process.argv[2] ?? 5);

// In the page: starts the clock, runs `how` ("link" clicks the first local link of the article,
// "drop" drops `file`), and stops at the first frame painted with the target's heading shown.
function startMeasure(how, file, heading) {
  const t0 = performance.now();
  window.__bench = null;
  const shown = () => [...document.querySelectorAll("#qx-content h1")].some((h) => h.textContent === heading);
  const observer = new MutationObserver(() => {
    if (!shown()) return;
    observer.disconnect();
    requestAnimationFrame(() => (window.__bench = performance.now() - t0));
  });
  observer.observe(document.body, { subtree: true, childList: true });
  if (how === "link") /** @type {HTMLElement} */ (document.querySelector('#qx-content a[href$=".md"]')).click();
  else window.__quexEmit("drag-drop", JSON.stringify({ type: "drop", paths: [file] }));
}

async function once(how, files) {
  const app = await launchQuex({ args: how === "link" ? [files.start] : [], profile: new Profile() });
  try {
    const ready = how === "link" ? () => document.querySelector('#qx-content a[href$=".md"]') !== null : () => document.querySelector(".home") !== null;
    for (let i = 0; i < 200 && !(await app.evaluate(ready)); i++) await sleep(100);
    // Let the start's own work finish first.
    await sleep(1500);
    await app.evaluate(startMeasure, how, files.target, "Target");
    for (let i = 0; i < 300; i++) {
      const ms = await app.evaluate(() => window.__bench);
      if (typeof ms === "number") return ms;
      await sleep(100);
    }
    return null;
  } finally {
    await app.quit().catch(() => {});
  }
}

const median = (xs) => {
  const s = xs.filter((x) => x !== null).sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : null;
};

const folder = mkdtempSync(path.join(os.tmpdir(), "quex-links-"));
try {
  const files = { start: path.join(folder, "start.md"), target: path.join(folder, "target.md") };
  writeFileSync(files.start, "# Start\n\n[To the target](target.md)\n");
  writeFileSync(files.target, sectionsDocument({ bytes: 50_000, title: "Target" }));
  const times = { link: [], drop: [] };
  for (let i = 0; i < RUNS; i++) {
    for (const how of ["link", "drop"]) times[how].push(await once(how, files));
  }
  const show = (ms) => (ms === null ? "not shown" : `${ms.toFixed(0)} ms`);
  console.log(`to the first screen of a 50 KB document, median of ${RUNS}:`);
  console.log(`  following a link   ${show(median(times.link))}   (${times.link.map(show).join(", ")})`);
  console.log(`  opening it (drop)  ${show(median(times.drop))}   (${times.drop.map(show).join(", ")})`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
