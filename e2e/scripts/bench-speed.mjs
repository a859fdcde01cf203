// The program's speed on large real documents (the generated 1.2 MB book, its 8-fold copy, and a
// book of the same size made of real Markdown found on this machine), in the real window, printed
// as a table of figures. Asserts nothing. Sections:
//   start   exec → first screen of the command-line document, against a bare WebKitGTK window
//   parse   the parser alone: the built page's parser worker started from the page, from the text
//           posted to its end message, nothing sanitized or inserted; in the real window
//           (JavaScriptCore) and in Chromium
//   open    Open on the home screen → first screen, whole document settled, status line; the
//           longest main-thread stall and scroll answer meanwhile; cmark-gfm's HTML as the floor
//   search  each keystroke in the search box → two frames, with the hit counter and marks
//   memory  PSS of the process tree with the book open, against the bare window empty and with
//           the book's cmark-gfm HTML
//   export  the command line's export of the 1.2 MB books to PDF, HTML and Word: wall time
// Usage (after `make build`, from e2e/, under Xvfb):  node scripts/bench-speed.mjs [section …]
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";

import { writeBook } from "../../testdata/book.mjs";
import { Profile, QUEX_BINARY, REPO_ROOT, launchQuex, sleep } from "../support/harness.js";
import { isRunning, processTree } from "../support/processes.js";
import { writeRealBook } from "../support/realBook.js";
import { median, ms, worst } from "../support/figures.js";

const BARE_BINARY = path.join(REPO_ROOT, "build", "quex-bare-webview");
const SAMPLE = path.join(REPO_ROOT, "samples", "sample.md");
const SECTIONS = ["start", "parse", "open", "search", "memory", "export"];

const START_RUNS = 5;
const OPEN_RUNS_BOOK = 3;
const OPEN_RUNS_BIG = 3;
// A render of the big book may take long; past this the run counts as not done.
const OPEN_LIMIT_MS = 180_000;
const PARSE_RUNS_BOOK = 3;
const PARSE_RUNS_BIG = 3;
// Per parse: one that takes longer is cut off and counts as not done.
const PARSE_LIMIT_MS = 300_000;
const EXPORT_RUNS = 3;
const EXPORT_LIMIT_MS = 600_000;
const EXPORT_FORMATS = [["pdf", "PDF"], ["html", "HTML"], ["docx", "Word"]];

// The page as built: the parser's worker is the bundle's own file of that name.
const PAGE_DIST = path.join(REPO_ROOT, "ui", "dist");
const PARSER_WORKER = /^renderWorker-[\w-]+\.js$/;

// The program's own line once the command-line document's first screen is painted, and the
// older line it falls back to (the file read, before any rendering).
const FIRST_SCREEN_MARKER = "[QUEX] First screen painted";
const FILE_OPENED_MARKER = "[QUEX] File opened:";
const BARE_MARKER = "[QUEX] bare page loaded";
const FIRST_SCREEN_LINE = /\[QUEX\] First screen painted ([\d.]+) ms after the text arrived/;

const CMARK_ARGS = ["--unsafe", "-e", "table", "-e", "strikethrough", "-e", "autolink", "-e", "tasklist"];

// ---------------------------------------------------------------- printing and statistics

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
  /** @type {HTMLElement} */ (document.querySelector("button.primary")).click();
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

// Runs in the page (the real window's or Chromium's): parses the text kept as
// `window.__parseTexts[key]` in the parser worker at `url`, as the viewer does but with nothing
// inserted: first a one-line document in a fresh worker (the worker's start), then `runs` times in
// a fresh worker each (as every open has), then once more in the last one (its code warmed up).
// Each parse is timed from the text posted to the worker's end message, with its first slice.
// The figures gather in `window.__parse`, with `done` set at the end.
function startParse({ url, key, runs, limitMs }) {
  const text = window.__parseTexts[key];
  const r = { done: false, error: null, startMs: null, runs: [], again: null };
  window.__parse = r;
  let id = 0;
  const once = (worker, doc) =>
    new Promise((resolve) => {
      const mine = ++id;
      const t0 = performance.now();
      let firstMs = null;
      let slices = 0;
      const timer = setTimeout(() => resolve({ ms: null, firstMs, slices, outcome: "cut off" }), limitMs);
      worker.onmessage = (event) => {
        const m = event.data;
        if (m.id !== mine) return;
        if (m.type === "slice") {
          slices++;
          firstMs ??= performance.now() - t0;
          return;
        }
        clearTimeout(timer);
        resolve({ ms: performance.now() - t0, firstMs, slices, outcome: m.type === "end" ? m.outcome.kind : m.type });
      };
      worker.onerror = (event) => {
        clearTimeout(timer);
        resolve({ ms: null, firstMs, slices, outcome: `worker error: ${event.message ?? event.type}` });
      };
      worker.postMessage({ id: mine, text: doc });
    });
  const fresh = () => new Worker(url, { type: "module" });
  (async () => {
    const starter = fresh();
    r.startMs = (await once(starter, "# One line\n")).ms;
    starter.terminate();
    let worker = null;
    for (let i = 0; i < runs; i++) {
      worker?.terminate();
      worker = fresh();
      r.runs.push(await once(worker, text));
    }
    r.again = await once(worker, text);
    worker.terminate();
  })()
    .catch((e) => (r.error = String(e?.message ?? e)))
    .finally(() => (r.done = true));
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
      // The counter reads "k of N"; N is also its data-count once the marks are counted.
      const hits = Number.parseInt(document.querySelector(".hits")?.getAttribute("data-count") ?? "", 10);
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
  const app = await launchQuex({ env: { QUEX_TEST_OPEN_DIALOG: file } });
  await app.waitForPage(() => document.querySelector(".home-actions button.primary") !== null, [], {
    what: "the home screen's Open button",
  });
  return app;
}

// Waits for the page's measure (what `probe` reads in the page) to finish; returns the last
// figures the page gave (done or not), or null when it never answered. A page busy for long does
// not answer, and the driver may wait for it without end: ask again rather than once.
async function waitForMeasure(app, limitMs, probe = () => window.__speed) {
  const t0 = Date.now();
  let last = null;
  while (Date.now() - t0 < limitMs) {
    await sleep(250);
    const r = await Promise.race([app.settle(probe).catch(() => null), sleep(5_000).then(() => null)]);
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

// The built page's parser worker file (its name carries the build's hash), or null.
function parserWorkerFile() {
  const assets = path.join(PAGE_DIST, "assets");
  return (existsSync(assets) && readdirSync(assets).find((name) => PARSER_WORKER.test(name))) || null;
}

// One document's parse figures from a page: after `load` has put its text in the page, starts
// the parse and waits for it (`wait` polls the page until done, or the limit).
async function parseFigures(doc, worker, load, start, wait) {
  await load(doc);
  await start({ url: `/assets/${worker}`, key: doc.key, runs: doc.parseRuns, limitMs: PARSE_LIMIT_MS });
  return wait((doc.parseRuns + 2) * PARSE_LIMIT_MS);
}

// The parses in the real window: the page on its home screen reads each document through the
// bridge, then starts the built parser worker from its own origin, as the viewer does.
async function parseInRealWindow(documents, worker) {
  const app = await launchQuex();
  try {
    const figures = [];
    for (const doc of documents) {
      const load = ({ file, key }) =>
        app.evaluate(
          (file, key) => window.quex.invoke("read_markdown", { path: file }).then((f) => void ((window.__parseTexts ??= {})[key] = f.content)),
          file,
          key,
        );
      const start = (options) => app.evaluate(startParse, options);
      figures.push(await parseFigures(doc, worker, load, start, (limitMs) => waitForMeasure(app, limitMs, () => window.__parse)));
    }
    return figures;
  } finally {
    await closeApp(app);
  }
}

const CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run"];

// Serves an empty page, the built page's assets and the documents (by key) on a local port, so
// that Chromium can start the parser worker from the page's own origin.
function serveForParse(documents) {
  const files = new Map(documents.map((d) => [`/doc/${d.key}`, d.file]));
  const server = createServer((req, res) => {
    const url = new URL(req.url, "http://localhost");
    const asset = url.pathname.startsWith("/assets/") ? path.join(PAGE_DIST, "assets", path.basename(url.pathname)) : null;
    if (url.pathname === "/") {
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" }).end('<!doctype html><meta charset="utf-8"><title>parse</title>');
    } else if (files.has(url.pathname)) {
      res.writeHead(200, { "Content-Type": "text/markdown; charset=utf-8" }).end(readFileSync(files.get(url.pathname)));
    } else if (asset && existsSync(asset)) {
      res.writeHead(200, { "Content-Type": asset.endsWith(".js") ? "text/javascript" : "application/octet-stream" }).end(readFileSync(asset));
    } else {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => resolve({ origin: `http://127.0.0.1:${/** @type {import("node:net").AddressInfo} */ (server.address()).port}`, close: () => server.close() })),
  );
}

// The same parses in Debian's Chromium, for comparison; null when it or playwright-core is missing.
async function parseInChromium(documents, worker) {
  let chromium;
  try {
    const executablePath = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
    const { chromium: launcher } = createRequire(path.join(REPO_ROOT, "ui", "package.json"))("playwright-core");
    chromium = await launcher.launch({ executablePath, args: CHROMIUM_FLAGS });
  } catch (e) {
    console.log(`  (no Chromium figures: ${e.message.split("\n")[0]})`);
    return null;
  }
  const server = await serveForParse(documents);
  try {
    const page = await chromium.newPage();
    await page.goto(`${server.origin}/`);
    const figures = [];
    for (const doc of documents) {
      const load = ({ key }) =>
        page.evaluate(async (key) => void ((window.__parseTexts ??= {})[key] = await (await fetch(`/doc/${key}`)).text()), key);
      const start = (options) => page.evaluate(startParse, options);
      const wait = (limitMs) =>
        page
          .waitForFunction(() => window.__parse.done, null, { timeout: limitMs, polling: 250 })
          .catch(() => null)
          .then(() => page.evaluate(() => window.__parse));
      figures.push(await parseFigures(doc, worker, load, start, wait));
    }
    return figures;
  } finally {
    await chromium.close();
    server.close();
  }
}

// A parse's figure, or n/a with why when it did not end parsed.
const parseMs = (run) => (run && run.outcome === "parsed" ? run.ms : null);

function showParse(engine, r) {
  if (!r) {
    line(`  ${engine}`, "n/a", "the page never answered");
    return null;
  }
  if (r.error) console.log(`    ${engine}: ${r.error}`);
  const odd = [...r.runs, r.again].filter((run) => run && run.outcome !== "parsed").map((run) => run.outcome);
  const runs = r.runs.map(parseMs);
  line(`  ${engine}: text posted → end, fresh worker`, ms(median(runs)), `runs ${list(runs)}${odd.length ? `; not parsed: ${odd.join(", ")}` : ""}`);
  line("    text posted → first slice", ms(median(r.runs.map((run) => run.firstMs))), `${r.runs[0]?.slices ?? "n/a"} slices`);
  line("    the same again in the last worker (warmed up)", ms(parseMs(r.again)));
  return median(runs);
}

async function benchParse(documents) {
  const worker = parserWorkerFile();
  heading(`parse: the built page's parser worker (${worker ?? "none found"}) started from the page, nothing inserted`);
  if (!worker) return console.log(`  (n/a: no ${PARSER_WORKER} in ${path.join(PAGE_DIST, "assets")}: run make build)`);
  console.log("  from the text posted to the worker to its end message (the parse with its highlighting and formulas), nothing");
  console.log("  sanitized or inserted; medians of the runs");
  const ours = await parseInRealWindow(documents, worker);
  const chromium = await parseInChromium(documents, worker);
  line("real window: a fresh worker's one-line document (its start)", ms(ours[0]?.startMs));
  if (chromium) line("Chromium: a fresh worker's one-line document (its start)", ms(chromium[0]?.startMs));
  documents.forEach((doc, i) => {
    console.log(`  ${doc.label}`);
    const jsc = showParse("real window", ours[i]);
    if (!chromium) return;
    const v8 = showParse("Chromium", chromium[i]);
    line("  ratio real window / Chromium", ratio(jsc, v8));
  });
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
    await app.evaluate(() => /** @type {HTMLElement} */ (document.querySelector("button.primary")).click());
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
    await app.evaluate(() => /** @type {HTMLElement} */ (document.querySelector("button.primary")).click());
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
  const app = await launchQuex({ args: [book] });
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

// One command-line export: its wall time and the program's own "rendered" lap (the document
// opened and rendered in the hidden view), or why it failed.
function exportOnce(env, format, input, output) {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    const child = spawn(QUEX_BINARY, ["--export", format, input, "-o", output], { env, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.setEncoding("utf8").on("data", (chunk) => (stderr += chunk));
    const limit = setTimeout(() => child.kill("SIGKILL"), EXPORT_LIMIT_MS);
    child.on("exit", (code, signal) => {
      clearTimeout(limit);
      const wallMs = Number(process.hrtime.bigint() - started) / 1e6;
      const rendered = /\[QUEX\] export: rendered at (\d+) ms/.exec(stderr);
      const why = stderr.split("\n").find((l) => l.startsWith("quex:")) ?? `exit ${code ?? signal}`;
      resolve(code === 0 ? { ms: wallMs, renderedMs: rendered ? Number(rendered[1]) : null } : { ms: null, renderedMs: null, why });
    });
  });
}

async function benchExport(files, folder) {
  heading(`export: quex --export FORMAT DOC -o OUT under Xvfb, wall time, median of ${EXPORT_RUNS} runs after one warm-up`);
  const profile = new Profile("quex-speed-export-");
  const env = plainEnvironment(profile);
  try {
    const warm = path.join(folder, "warm.md");
    writeFileSync(warm, "# Warm-up\n\nText.\n");
    await exportOnce(env, "html", warm, path.join(folder, "warm.html"));
    for (const file of files) {
      for (const [format, label] of EXPORT_FORMATS) {
        const runs = [];
        for (let i = 0; i < EXPORT_RUNS; i++) runs.push(await exportOnce(env, format, file, path.join(folder, `exported.${format}`)));
        const failure = runs.find((r) => r.why)?.why;
        const wall = runs.map((r) => r.ms);
        line(`${path.basename(file)} (${mb(file)}) → ${label}, exec → exit`, ms(median(wall)), `runs ${list(wall)}${failure ? `; failed: ${failure}` : ""}`);
        line(`  of which opened and rendered (the program's "rendered at")`, ms(median(runs.map((r) => r.renderedMs))));
      }
    }
  } finally {
    profile.remove();
  }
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
  const big = ["parse", "open"].some((s) => sections.includes(s)) ? writeBook(folder, { name: "book-8x.md", copies: 8 }) : null;
  // Real documents as long as the generated book, where this machine has them.
  const real = ["parse", "open", "export"].some((s) => sections.includes(s))
    ? writeRealBook(folder, { name: "real-book.md", bytes: statSync(book).size })
    : null;
  console.log(`QUEX speed on large documents (${os.cpus().length} cores); figures only, nothing is checked`);
  if (real) console.log(`real-book.md: ${real.documents} whole Markdown documents from /usr/share/doc, ${mb(real.file)}, sha256 ${real.digest}…`);
  const documents = [
    { key: "book", file: book, openRuns: OPEN_RUNS_BOOK, parseRuns: PARSE_RUNS_BOOK },
    { key: "real", file: real?.file ?? null, openRuns: OPEN_RUNS_BOOK, parseRuns: PARSE_RUNS_BOOK },
    { key: "book-8x", file: big, openRuns: OPEN_RUNS_BIG, parseRuns: PARSE_RUNS_BIG },
  ]
    .filter((d) => d.file !== null)
    .map((d) => ({ ...d, label: `${path.basename(d.file)} (${mb(d.file)})` }));
  if (sections.includes("start")) await benchStart(book);
  if (sections.includes("parse")) await benchParse(documents);
  if (sections.includes("open")) await benchOpen(documents.map((d) => ({ file: d.file, runs: d.openRuns })), folder);
  if (sections.includes("search")) await benchSearch(book);
  if (sections.includes("memory")) await benchMemory(book, folder);
  if (sections.includes("export")) await benchExport([book, ...(real ? [real.file] : [])], folder);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
