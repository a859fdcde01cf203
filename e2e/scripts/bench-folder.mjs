// Listing a folder of 20,000 Markdown documents in 2,020 folders in the real window: the host's
// answer to `list_folder` as the page sees it, the time from a dropped folder to its tree on
// screen, and the longest gap between two frames meanwhile (a blocked window). The host answers
// once with the whole tree, so its first answer is the full tree. Prints medians and asserts
// nothing. Usage (after `make build`, under Xvfb):  node scripts/bench-folder.mjs [runs]
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { Profile, launchQuex, sleep } from "../support/harness.js";

const RUNS = Number(process.argv[2] ?? 5);

// 20 parts of 100 chapters of 10 sections: 20 + 2,000 folders, 20,000 documents.
function makeTree(root) {
  for (let p = 1; p <= 20; p++) {
    for (let c = 1; c <= 100; c++) {
      const dir = path.join(root, `part-${p}`, `chapter-${c}`);
      mkdirSync(dir, { recursive: true });
      for (let s = 1; s <= 10; s++) writeFileSync(path.join(dir, `section-${s}.md`), `# Section ${s}\n`);
    }
  }
}

// In the page: counts frames from now on and keeps the longest gap between two of them.
function watchFrames() {
  const w = window;
  w.__frames = { last: performance.now(), longest: 0, running: true };
  const tick = (t) => {
    const f = w.__frames;
    f.longest = Math.max(f.longest, t - f.last);
    f.last = t;
    if (f.running) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

// In the page: the round trip of one `list_folder`, with the longest frame while the host lists.
async function timeAnswer(root) {
  const w = window;
  const t0 = performance.now();
  await w.quex.invoke("list_folder", { path: root });
  const answered = performance.now() - t0;
  await new Promise((r) => setTimeout(r, 100));
  w.__frames.running = false;
  return { answered, longest: w.__frames.longest };
}

// In the page: a drop of the folder until its tree is painted, and the longest frame from the
// drop until half a second after that (the window must stay smooth once the tree shows, too).
function startDrop(root) {
  const w = window;
  w.__bench = null;
  const t0 = performance.now();
  const painted = () => document.querySelectorAll(".folder-screen .file-tree li > button").length === 20;
  const observer = new MutationObserver(() => {
    if (!painted()) return;
    observer.disconnect();
    requestAnimationFrame(() => {
      const shown = performance.now() - t0;
      setTimeout(() => {
        w.__frames.running = false;
        w.__bench = { shown, longest: w.__frames.longest };
      }, 500);
    });
  });
  observer.observe(document.body, { subtree: true, childList: true });
  w.__quexEmit("drag-drop", JSON.stringify({ type: "drop", paths: [root] }));
}

async function once(root) {
  const app = await launchQuex({ profile: new Profile() });
  try {
    for (let i = 0; i < 200 && !(await app.evaluate(() => document.querySelector(".home") !== null)); i++) await sleep(100);
    await sleep(1500);
    // The host's answer alone: in a fresh program each time, so the system's file cache is all
    // the runs have in common.
    await app.evaluate(watchFrames);
    await sleep(300);
    const answer = await app.evaluate(timeAnswer, root);
    await app.evaluate(() => window.quex.invoke("close_folder", {}));
    await sleep(500);
    await app.evaluate(watchFrames);
    await sleep(300);
    await app.evaluate(startDrop, root);
    for (let i = 0; i < 300; i++) {
      const drop = await app.evaluate(() => window.__bench);
      if (drop) return { answered: answer.answered, answerFrame: answer.longest, shown: drop.shown, dropFrame: drop.longest };
      await sleep(100);
    }
    return null;
  } finally {
    await app.quit().catch(() => {});
  }
}

const median = (xs) => {
  const s = xs.filter((x) => typeof x === "number").sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : null;
};

const folder = mkdtempSync(path.join(os.tmpdir(), "quex-folder-"));
try {
  const root = path.join(folder, "book");
  makeTree(root);
  const runs = [];
  for (let i = 0; i < RUNS; i++) runs.push(await once(root));
  const show = (key) => {
    const xs = runs.map((r) => (r ? r[key] : null));
    const m = median(xs);
    return `${m === null ? "n/a" : `${m.toFixed(0)} ms`}   (${xs.map((x) => (x === null ? "n/a" : x.toFixed(0))).join(", ")})`;
  };
  console.log(`a folder of 20,000 documents in 2,020 folders, median of ${RUNS}:`);
  console.log(`  list_folder answered (first answer = full tree)  ${show("answered")}`);
  console.log(`    longest frame while the host lists             ${show("answerFrame")}`);
  console.log(`  dropped folder to its tree on screen             ${show("shown")}`);
  console.log(`    longest frame, drop to 0.5 s after the tree    ${show("dropFrame")}`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
