// The program's speed on large real documents (the generated 1.2 MB book and its 8-fold copy),
// in the real window, printed as a table of figures. Asserts nothing. Sections:
//   start   exec → first screen of the command-line document, against a bare WebKitGTK window
//   open    Open on the home screen → first screen, whole document settled, status line; the
//           longest main-thread stall and scroll answer meanwhile; cmark-gfm's HTML as the floor
//   search  each keystroke in the search box → two frames, with the hit counter and marks
//   memory  PSS of the process tree with the book open, against the bare window empty and with
//           the book's cmark-gfm HTML
// Usage (after `make build`, from e2e/, under Xvfb):  node scripts/bench-speed.mjs [section …]
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { writeBook } from "../support/book.js";
import { Profile, QUEX_BINARY, REPO_ROOT, launchQuex, sleep } from "../support/harness.js";
import { isRunning, processTree } from "../support/processes.js";

const BARE_BINARY = path.join(REPO_ROOT, "build", "quex-bare-webview");
const SAMPLE = path.join(REPO_ROOT, "samples", "sample.md");
const SECTIONS = ["start", "open", "search", "memory"];

const START_RUNS = 5;
const OPEN_RUNS_BOOK = 3;
const OPEN_RUNS_BIG = 1;
// A render of the big book may take long; past this the run counts as not done.
const OPEN_LIMIT_MS = 180_000;

// The program's own line once the command-line document's first screen is painted, and the
// older line it falls back to (the file read, before any rendering).
const FIRST_SCREEN_MARKER = "[QUEX] First screen painted";
const FILE_OPENED_MARKER = "[QUEX] File opened:";
const BARE_MARKER = "[QUEX] bare page loaded";
const FIRST_SCREEN_LINE = /\[QUEX\] First screen painted ([\d.]+) ms after the text arrived/;

const CMARK_ARGS = ["--unsafe", "-e", "table", "-e", "strikethrough", "-e", "autolink", "-e", "tasklist"];

// ---------------------------------------------------------------- printing and statistics

const median = (xs) => {
  const s = xs.filter((x) => typeof x === "number").sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : null;
};
const worst = (xs) => {
  const s = xs.filter((x) => typeof x === "number");
  return s.length ? Math.max(...s) : null;
};
const ms = (x) => (typeof x === "number" ? `${x.toFixed(0)} ms` : "n/a");
const mib = (x) => (typeof x === "number" ? `${x.toFixed(0)} MiB` : "n/a");
const ratio = (a, b) => (typeof a === "number" && typeof b === "number" && b > 0 ? `${(a / b).toFixed(2)}x` : "n/a");
const list = (xs) => xs.map((x) => (typeof x === "number" ? x.toFixed(0) : "n/a")).join(", ");
const mb = (file) => `${(statSync(file).size / 1e6).toFixed(2)} MB`;

function line(label, value, detail = "") {
  console.log(`  ${label.padEnd(58)} ${String(value).padStart(10)}${detail ? `   ${detail}` : ""}`);
}

function heading(text) {
  console.log(`\n${text}`);
}

// ---------------------------------------------------------------- processes started directly

// The outer shell's variables that would steer the program or reach the real user's folders.
const SCRUBBED = /^(QUEX_|XDG_|HOME$|WEBKIT_|GTK_|GDK_|G_MESSAGES|LANGUAGE$|LANG$|LC_ALL$|LC_MESSAGES$)/;

function plainEnvironment(profile) {
  const env = {};
  for (const [key, value] of Object.entries(process.env)) if (!SCRUBBED.test(key)) env[key] = value;
  return { ...env, LANG: "C.UTF-8", GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1", ...profile.env };
}

/**
 * Starts `cmd args` and waits for a stdout line holding one of `markers` (in order of preference):
 * resolves once the first marker is seen, or after `timeoutMs` with whichever later one was.
 * Times run from just before the spawn, so both programs pay for their exec the same way.
 */
function startUntil(cmd, args, env, markers, timeoutMs) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const child = spawn(cmd, args, { env, stdio: ["ignore", "pipe", "ignore"] });
    const seen = new Map();
    let buffer = "";
    let finished = false;
    const finish = () => {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      child.stdout.removeAllListeners("data");
      child.stdout.resume();
      const marker = markers.find((m) => seen.has(m)) ?? null;
      resolve({ child, marker, ms: marker === null ? null : seen.get(marker), seen, stdout: buffer });
    };
    const timer = setTimeout(finish, timeoutMs);
    child.stdout.setEncoding("utf8").on("data", (chunk) => {
      const now = Number(process.hrtime.bigint() - started) / 1e6;
      buffer += chunk;
      for (const m of markers) if (!seen.has(m) && buffer.includes(m)) seen.set(m, now);
      if (seen.has(markers[0])) finish();
    });
    child.on("error", (e) => {
      clearTimeout(timer);
      reject(e);
    });
  });
}

// Ends a started program and every helper process it left.
async function stop(child) {
  const tree = processTree(child.pid);
  const exited = new Promise((r) => (child.exitCode !== null || child.signalCode !== null ? r() : child.once("exit", r)));
  child.kill("SIGTERM");
  const ended = await Promise.race([exited.then(() => true), sleep(10_000).then(() => false)]);
  if (!ended) child.kill("SIGKILL");
  await sleep(200);
  for (const pid of tree) {
    if (pid === child.pid || !isRunning(pid)) continue;
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
}

/** PSS of `pid` and everything below it, in MiB, and how many processes that was. */
function treePss(pid) {
  let kb = 0;
  const pids = processTree(pid);
  for (const p of pids) {
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, "utf8"));
      if (m) kb += Number(m[1]);
    } catch {
      // gone or not ours to read
    }
  }
  return { mib: kb / 1024, count: pids.length };
}

// ---------------------------------------------------------------- in the page

// Runs in the page: clicks Open on the home screen and watches the open until the article is
// settled: first screen, whole document and status line (each to two frames after), the longest
// gap between frames, the lateness of a 5 ms timer loop, long tasks where the engine reports
// them, and a 100 px scroll of the reading pane every 200 ms to the next frame.
function startOpen() {
  const w = window;
  const r = {
    done: false,
    failed: false,
    status: "",
    firstMs: null,
    wholeMs: null,
    statusMs: null,
    longTasks: null,
    frameGap: 0,
    timerLate: 0,
    scrolls: 0,
    worstScroll: null,
  };
  w.__speed = r;
  const t0 = performance.now();
  const afterTwoFrames = (then) => requestAnimationFrame(() => requestAnimationFrame(() => then(performance.now() - t0)));
  // The render-done status in Chinese and in English (the harness starts the program in English).
  const RENDERED = /渲染完成|Rendered in/;
  const FAILED = /失败|fail/i;
  const statusText = () => document.querySelector("footer.statusbar > span")?.textContent ?? "";
  const before = statusText();
  let watching = true;

  let observer = null;
  if (typeof PerformanceObserver !== "undefined" && (PerformanceObserver.supportedEntryTypes ?? []).includes("longtask")) {
    r.longTasks = 0;
    observer = new PerformanceObserver((entries) => {
      for (const e of entries.getEntries()) r.longTasks = Math.max(r.longTasks, e.duration);
    });
    observer.observe({ type: "longtask" });
  }

  let lastFrame = performance.now();
  const frame = () => {
    const now = performance.now();
    r.frameGap = Math.max(r.frameGap, now - lastFrame);
    lastFrame = now;
    if (watching) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);

  const scroller = setInterval(() => {
    const pane = document.querySelector("main.content");
    if (!pane || r.wholeMs !== null) return;
    const t = performance.now();
    pane.scrollBy(0, 100);
    requestAnimationFrame(() => {
      r.scrolls++;
      r.worstScroll = Math.max(r.worstScroll ?? 0, performance.now() - t);
    });
  }, 200);

  const pending = { first: false, whole: false, status: false };
  let wholeAt = null;
  const finish = () => {
    watching = false;
    clearInterval(scroller);
    observer?.disconnect();
    r.done = true;
  };
  let expected = performance.now() + 5;
  const tick = () => {
    const now = performance.now();
    r.timerLate = Math.max(r.timerLate, now - expected);
    const article = document.querySelector("#qx-content");
    if (!pending.first && article && (article.firstElementChild || article.textContent.trim() !== "")) {
      pending.first = true;
      afterTwoFrames((t) => (r.firstMs = t));
    }
    const status = statusText();
    if (!pending.status && RENDERED.test(status)) {
      pending.status = true;
      afterTwoFrames((t) => {
        r.statusMs = t;
        r.status = status;
      });
    } else if (status !== before && FAILED.test(status)) {
      r.failed = true;
      r.status = status;
      finish();
      return;
    }
    const count = article?.getAttribute("data-insertion");
    if (!pending.whole && count && article.getAttribute("data-settled") === count) {
      pending.whole = true;
      afterTwoFrames((t) => {
        r.wholeMs = t;
        wholeAt = performance.now();
      });
    }
    // Done once settled and the status is shown (or has not come 3 s after settling).
    if (r.wholeMs !== null && (r.statusMs !== null || performance.now() - wholeAt > 3000)) {
      finish();
      return;
    }
    expected = performance.now() + 5;
    setTimeout(tick, 5);
  };
  setTimeout(tick, 5);
  document.querySelector("button.primary").click();
}

// Runs in the page: cmark-gfm's HTML of the document in a fresh article of the same page and
// stylesheet, in place of ours, timed to two frames.
function showFloor(html) {
  return new Promise((resolve) => {
    document.querySelector("#qx-content")?.remove();
    const t0 = performance.now();
    const article = document.createElement("article");
    article.className = "qx-content";
    article.innerHTML = html;
    document.querySelector("main.content").appendChild(article);
    requestAnimationFrame(() => requestAnimationFrame(() => resolve({ ms: performance.now() - t0, height: article.scrollHeight })));
  });
}

// Runs in the page: one search text typed (set with the native setter, as a keystroke does, and
// an input event), timed to two frames; then the hit counter's number and the marks.
function typeSearch(text) {
  return new Promise((resolve) => {
    const box = document.querySelector("input.search");
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    const t0 = performance.now();
    setter.call(box, text);
    box.dispatchEvent(new Event("input", { bubbles: true }));
    let frames = 0;
    const tick = () => {
      if (++frames < 2) {
        requestAnimationFrame(tick);
        return;
      }
      const counter = document.querySelector(".hits")?.textContent ?? "";
      const hits = Number.parseInt(counter, 10);
      resolve({ ms: performance.now() - t0, hits: Number.isNaN(hits) ? null : hits, marks: document.querySelectorAll("mark.hit").length });
    };
    setTimeout(() => requestAnimationFrame(tick), 0);
  });
}

const isSettled = () => {
  const article = document.querySelector("#qx-content");
  const count = article?.getAttribute("data-insertion");
  return Boolean(count && article.getAttribute("data-settled") === count);
};

// ---------------------------------------------------------------- driving a window

async function launchOnHome(file) {
  const app = await launchQuex({ profile: new Profile(), env: { QUEX_TEST_OPEN_DIALOG: file } });
  await app.waitForPage(() => document.querySelector(".home-actions button.primary") !== null, [], {
    what: "the home screen's Open button",
  });
  return app;
}

// Waits for the page's measure to finish; returns the last figures the page gave (done or not),
// or null when it never answered. A page busy for long does not answer, and the driver may wait
// for it without end: ask again rather than once.
async function waitForMeasure(app, limitMs) {
  const t0 = Date.now();
  let last = null;
  while (Date.now() - t0 < limitMs) {
    await sleep(250);
    const r = await Promise.race([app.settle(() => window.__speed).catch(() => null), sleep(5_000).then(() => null)]);
    if (r?.ok && r.value) last = r.value;
    if (last?.done) break;
  }
  return last;
}

async function closeApp(app) {
  await Promise.race([app.quit().catch(() => {}), sleep(30_000)]);
}

// ---------------------------------------------------------------- sections

async function benchStart(book) {
  heading(`start: exec → first screen painted, median of ${START_RUNS} alternating runs after one warm-up`);
  const profile = new Profile("quex-speed-start-");
  const env = plainEnvironment(profile);
  try {
    // Whether the program reports its first screen decides the marker for every run.
    const warm = await startUntil(QUEX_BINARY, [book], env, [FIRST_SCREEN_MARKER, FILE_OPENED_MARKER], 30_000);
    await stop(warm.child);
    const primary = warm.seen.has(FIRST_SCREEN_MARKER);
    const markers = primary ? [FIRST_SCREEN_MARKER, FILE_OPENED_MARKER] : [FILE_OPENED_MARKER];
    await stop((await startUntil(BARE_BINARY, [], env, [BARE_MARKER], 30_000)).child);
    await stop((await startUntil(QUEX_BINARY, [SAMPLE], env, markers, 30_000)).child);

    const bare = [];
    const ours = { book: [], sample: [] };
    const fellBack = { book: 0, sample: 0 };
    for (let i = 0; i < START_RUNS; i++) {
      const b = await startUntil(BARE_BINARY, [], env, [BARE_MARKER], 30_000);
      bare.push(b.ms);
      await stop(b.child);
      for (const [key, file] of [["book", book], ["sample", SAMPLE]]) {
        const q = await startUntil(QUEX_BINARY, [file], env, markers, 60_000);
        ours[key].push(q.ms);
        if (primary && q.marker !== FIRST_SCREEN_MARKER) fellBack[key]++;
        await stop(q.child);
      }
    }
    const used = primary
      ? `"${FIRST_SCREEN_MARKER}"`
      : `"${FILE_OPENED_MARKER}" (fallback: no "${FIRST_SCREEN_MARKER}" line within 30 s)`;
    console.log(`  marker for quex: ${used}; bare window: "${BARE_MARKER}"`);
    const bareMedian = median(bare);
    line("bare WebKitGTK window, exec → its page loaded", ms(bareMedian), `runs ${list(bare)}`);
    for (const [key, label] of [["book", `quex book.md (${mb(book)}), exec → marker`], ["sample", "quex samples/sample.md, exec → marker"]]) {
      const m = median(ours[key]);
      const note = fellBack[key] ? `; ${fellBack[key]} run(s) fell back to "${FILE_OPENED_MARKER}"` : "";
      line(label, ms(m), `runs ${list(ours[key])}${note}`);
      line(`  ratio quex ${key} / bare window`, ratio(m, bareMedian));
    }
  } finally {
    profile.remove();
  }
}

async function openOnce(file, floorHtml) {
  const app = await launchOnHome(file);
  try {
    await sleep(500);
    await app.evaluate(startOpen);
    const r = await waitForMeasure(app, OPEN_LIMIT_MS);
    const logged = app.stdoutLines().map((l) => FIRST_SCREEN_LINE.exec(l)).find(Boolean);
    if (!r?.done) {
      // Still busy past the limit: closing it would wait for the page. What it measured so far
      // (first screen, status, stalls) still counts; the floor next to a busy page would not.
      for (const pid of processTree(app.driverProcess.pid)) if (pid !== app.driverProcess.pid) process.kill(pid, "SIGKILL");
      if (r) Object.assign(r, { afterText: logged ? Number(logged[1]) : null, floorMs: null, unsettled: true });
      return r;
    }
    r.afterText = logged ? Number(logged[1]) : null;
    if (floorHtml !== null && !r.failed) {
      await sleep(1000);
      const floor = await app.evaluate(showFloor, floorHtml);
      r.floorMs = floor.ms;
    } else {
      r.floorMs = null;
    }
    return r;
  } finally {
    await closeApp(app);
  }
}

function cmarkHtml(file) {
  try {
    return execFileSync("cmark-gfm", [...CMARK_ARGS, file], { maxBuffer: 1 << 30 }).toString();
  } catch (e) {
    console.log(`  (no floor: cmark-gfm failed or is missing — scripts/ensure-deps.sh bench installs it: ${e.message.split("\n")[0]})`);
    return null;
  }
}

// The floor in a fresh window showing a one-line document, for a document whose own window was
// still busy: the same page and stylesheet, with nothing else running.
async function floorInFreshWindow(folder, html) {
  const small = path.join(folder, "floor-host.md");
  writeFileSync(small, "# Floor\n");
  const app = await launchOnHome(small);
  try {
    await app.evaluate(() => document.querySelector("button.primary").click());
    await app.waitForPage(isSettled, [], { timeout: 60_000, what: "the small document to settle" });
    await sleep(1000);
    return (await app.evaluate(showFloor, html)).ms;
  } finally {
    await closeApp(app);
  }
}

async function benchOpen(documents, folder) {
  for (const { file, runs } of documents) {
    heading(`open: ${path.basename(file)} (${mb(file)}) through Open on the home screen, fresh program each run, ${runs} run(s)`);
    const floorHtml = cmarkHtml(file);
    const results = [];
    for (let i = 0; i < runs; i++) {
      const r = await openOnce(file, floorHtml);
      results.push(r);
      if (!r) console.log(`  run ${i + 1}: the page never answered within ${OPEN_LIMIT_MS / 1000} s`);
      else if (r.unsettled)
        console.log(`  run ${i + 1}: not settled within ${OPEN_LIMIT_MS / 1000} s (whole document n/a; other figures up to then)`);
      else if (r.failed) console.log(`  run ${i + 1}: the render failed: ${r.status}`);
    }
    const done = results.filter((r) => r && !r.failed);
    if (!done.length) continue;
    const floorElsewhere = floorHtml !== null && done.some((r) => r.floorMs === null);
    if (floorElsewhere) {
      const floorMs = await floorInFreshWindow(folder, floorHtml);
      for (const r of done) r.floorMs ??= floorMs;
    }
    const pick = (key) => done.map((r) => r[key]);
    const show = (label, key, pickFigure = median) =>
      line(label, ms(pickFigure(pick(key))), runs > 1 ? `runs ${list(pick(key))}` : "");
    console.log(`  figures are the median of ${done.length} run(s) unless marked worst`);
    show("click → first screen (article has content + 2 frames)", "firstMs");
    show("text arrived → first screen painted (program's own log)", "afterText");
    if (pick("afterText").every((x) => x === null))
      console.log(`    (n/a: no "${FIRST_SCREEN_MARKER} … ms after the text arrived" line on stdout)`);
    show("click → whole document settled + 2 frames", "wholeMs");
    show("click → render status shown + 2 frames", "statusMs");
    console.log(`    status line: ${done[0].status || "(none seen)"}`);
    const longtask = done.some((r) => r.longTasks !== null);
    if (longtask) show("longest task (PerformanceObserver longtask), worst", "longTasks", worst);
    else console.log('  longest main-thread task: this WebKit has no "longtask" entries; measured as frame gap and timer lateness');
    show("longest gap between two animation frames, worst", "frameGap", worst);
    show("longest lateness of a 5 ms timer loop, worst", "timerLate", worst);
    show("100 px scroll of main.content → next frame, worst", "worstScroll", worst);
    line("  scrolls made meanwhile (median)", median(pick("scrolls")) ?? "n/a");
    if (floorHtml !== null) {
      const floor = median(pick("floorMs"));
      show(`floor: cmark-gfm HTML into a fresh article + 2 frames${floorElsewhere ? " *" : ""}`, "floorMs");
      if (floorElsewhere) console.log("    * in a fresh window showing a one-line document: the document's own window was still busy");
      line("ratio whole document / floor", ratio(median(pick("wholeMs")), floor));
      line("ratio first screen / floor", ratio(median(pick("firstMs")), floor));
      line("ratio render status / floor", ratio(median(pick("statusMs")), floor));
    }
  }
}

async function benchSearch(book) {
  heading(`search: ${path.basename(book)} (${mb(book)}) open and settled, each text typed → 2 frames`);
  const app = await launchOnHome(book);
  try {
    await app.evaluate(() => document.querySelector("button.primary").click());
    await app.waitForPage(isSettled, [], { timeout: 120_000, what: "the book to settle" });
    await sleep(1500);
    const times = [];
    for (const text of ["r", "ri", "riv", "rive", "river", "o"]) {
      const r = await app.evaluate(typeSearch, text);
      times.push(r.ms);
      // Marks may go on being added after the frames: count them again a second later.
      await sleep(1000);
      const later = await app.evaluate(() => document.querySelectorAll("mark.hit").length);
      line(`"${text}" → 2 frames`, ms(r.ms), `hit counter ${r.hits ?? "n/a"}, ${r.marks} mark.hit (1 s later: ${later})`);
    }
    line("median of the keystrokes", ms(median(times)));
    line("worst keystroke", ms(worst(times)));
  } finally {
    await closeApp(app);
  }
}

async function benchMemory(book, folder) {
  heading(`memory: PSS summed over each program's process tree (/proc/PID/smaps_rollup)`);
  const app = await launchQuex({ args: [book], profile: new Profile() });
  let ours = null;
  try {
    await app.waitForPage(isSettled, [], { timeout: 120_000, what: "the book to settle" });
    await sleep(3000); // images, diagrams and the collector settle
    ours = treePss(app.programPid);
  } finally {
    await closeApp(app);
  }
  const profile = new Profile("quex-speed-bare-");
  const env = plainEnvironment(profile);
  const barePss = async (args) => {
    const { child, ms: loaded } = await startUntil(BARE_BINARY, args, env, [BARE_MARKER], 60_000);
    try {
      if (loaded === null) return null;
      await sleep(3000);
      return treePss(child.pid);
    } finally {
      await stop(child);
    }
  };
  let empty = null;
  let withHtml = null;
  try {
    empty = await barePss([]);
    const html = cmarkHtml(book);
    if (html !== null) {
      const page = path.join(folder, "book.html");
      writeFileSync(page, `<!doctype html><meta charset="utf-8"><title>book</title><body>${html}</body>`);
      withHtml = await barePss([page]);
    }
  } finally {
    profile.remove();
  }
  const growth = empty && withHtml ? withHtml.mib - empty.mib : null;
  const overhead = ours && empty ? ours.mib - empty.mib : null;
  line(`quex with ${path.basename(book)} (${mb(book)}) open and settled`, mib(ours?.mib), ours ? `${ours.count} processes` : "");
  line("bare WebKitGTK window, empty page", mib(empty?.mib), empty ? `${empty.count} processes` : "");
  line("bare window with the book's cmark-gfm HTML (and images)", mib(withHtml?.mib), withHtml ? `${withHtml.count} processes` : "");
  line("floor growth (bare with HTML − bare empty)", mib(growth));
  line("ours − bare empty", mib(overhead));
  line("2 × floor growth", mib(growth === null ? null : 2 * growth));
  line("  (ours − bare empty) / floor growth", ratio(overhead, growth));
}

// ---------------------------------------------------------------- main

const asked = process.argv.slice(2);
const unknown = asked.filter((s) => !SECTIONS.includes(s));
if (unknown.length) {
  console.error(`unknown section(s): ${unknown.join(", ")}; choose from ${SECTIONS.join(", ")}`);
  process.exit(2);
}
const sections = asked.length ? asked : SECTIONS;

const folder = mkdtempSync(path.join(os.tmpdir(), "quex-speed-"));
try {
  const book = writeBook(folder, { name: "book.md" });
  const big = sections.includes("open") ? writeBook(folder, { name: "book-8x.md", copies: 8 }) : null;
  console.log(`QUEX speed on large documents (${os.cpus().length} cores); figures only, nothing is checked`);
  if (sections.includes("start")) await benchStart(book);
  if (sections.includes("open"))
    await benchOpen([
      { file: book, runs: OPEN_RUNS_BOOK },
      { file: big, runs: OPEN_RUNS_BIG },
    ], folder);
  if (sections.includes("search")) await benchSearch(book);
  if (sections.includes("memory")) await benchMemory(book, folder);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
