// A README on screen: exec → the first frame whose document area already shows what the program
// finally settles on, read off the screen itself by a frame grabber, for the program and two
// floors showing cmark-gfm's HTML of the same README: a bare WebKitGTK window and Chromium.
// Alternating runs on one private X server, each program with its own profile kept across its
// runs (as a reader's is), one warm-up run each. Figures only; asserts nothing.
// Usage (after `make build`, from e2e/):  node scripts/bench-readme.mjs [runs] [other quex binaries…]
// (other binaries, e.g. an older build, run beside this one in the same alternation)
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { QUEX_BINARY, REPO_ROOT, sleep } from "../support/harness.js";
import { encodePng } from "../../testdata/png.mjs";
import { isRunning, processTree, treePss } from "../support/processes.js";

const BARE_BINARY = path.join(REPO_ROOT, "build", "quex-bare-webview");
const GRABBER = path.join(REPO_ROOT, "build", "quex-frame-grab");
const CHROMIUM = "/usr/bin/chromium";
const RUNS = Number(process.argv[2] ?? 5);
const OTHER_QUEX = process.argv.slice(3).map((p) => path.resolve(p));
const SCREEN = { width: 1280, height: 800 };
// Inside every program's document area at this screen size: below the top bars, right of the
// side bar, above the status line.
const AREA = { x: 340, y: 130, width: 560, height: 480 };
// Long enough for every program to settle on a 30 KB README.
const WATCH_S = 6;

// ---- the README: a real one from the page's own dependencies, with a logo of a known size ----

function writeReadme(folder) {
  const source = path.join(REPO_ROOT, "ui", "node_modules", "picomatch", "README.md");
  const text = readFileSync(source, "utf8");
  // A two-colour band, enough to be seen arriving.
  writeFileSync(path.join(folder, "logo.png"), encodePng(480, 140, (x) => (x < 240 ? [40, 90, 200] : [240, 160, 30])));
  const readme = path.join(folder, "README.md");
  writeFileSync(readme, `<p align="center"><img src="logo.png" alt="logo"></p>\n\n${text}`);
  const html = execFileSync("cmark-gfm", ["--unsafe", "-e", "table", "-e", "strikethrough", "-e", "autolink", "-e", "tagfilter", "-e", "tasklist", readme], { encoding: "utf8" });
  const page = path.join(folder, "README.html");
  writeFileSync(page, `<!doctype html><meta charset="utf-8"><title>README</title><body>${html}</body>`);
  return { readme, page, bytes: Buffer.byteLength(text) };
}

// ---- one run: the grabber watching, the program started, the screen's changes read back ----

// With QUEX_BENCH_FRAMES=folder, each run's last frame is kept there (PPM), to look at.
const FRAMES = process.env.QUEX_BENCH_FRAMES ?? null;
let frameCount = 0;

function startGrabber(env) {
  const keep = FRAMES ? [path.join(FRAMES, `frame-${++frameCount}.ppm`)] : [];
  const child = spawn(GRABBER, [...[AREA.x, AREA.y, AREA.width, AREA.height, WATCH_S].map(String), ...keep], { env, stdio: ["ignore", "pipe", "inherit"] });
  let out = "";
  child.stdout.setEncoding("utf8").on("data", (d) => (out += d));
  const ready = new Promise((resolve) => {
    const check = () => (out.startsWith("ready") ? resolve() : setTimeout(check, 5));
    check();
  });
  const ended = new Promise((resolve) => child.once("exit", () => resolve(out)));
  return { ready, ended };
}

async function stop(child) {
  const tree = processTree(child.pid);
  child.kill("SIGTERM");
  await Promise.race([new Promise((r) => (child.exitCode !== null ? r() : child.once("exit", r))), sleep(5000)]);
  for (const pid of tree) {
    if (!isRunning(pid)) continue;
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
  await sleep(300);
}

// The screen's changes as [ms after exec, hash]; the settled look is the last one.
function firstSettled(lines, execMs) {
  const changes = lines
    .split("\n")
    .filter((l) => /^\d/.test(l))
    .map((l) => {
      const [at, hash] = l.split(" ");
      return [Number(at) - execMs, hash];
    });
  if (changes.length === 0) return { first: null, last: null, frames: 0 };
  const settled = changes[changes.length - 1][1];
  const first = changes.find(([, hash]) => hash === settled)[0];
  return { first, last: changes[changes.length - 1][0], frames: changes.length };
}

async function runOnce(program, env) {
  const grabber = startGrabber(env);
  await grabber.ready;
  const execMs = Number(process.hrtime.bigint()) / 1e6;
  const child = spawn(program.cmd, program.args, { env: { ...env, ...program.env }, stdio: "ignore", detached: false });
  await sleep((WATCH_S - 0.5) * 1000);
  const pss = program.measureMemory ? treePss(child.pid) : null;
  const lines = await grabber.ended;
  await stop(child);
  return { ...firstSettled(lines, execMs), pss };
}

// ---- the programs ----

function programs(doc, home) {
  const profile = (name) => {
    const dir = path.join(home, name);
    return { HOME: dir, XDG_CONFIG_HOME: path.join(dir, "config"), XDG_DATA_HOME: path.join(dir, "data"), XDG_CACHE_HOME: path.join(dir, "cache") };
  };
  const list = [
    { name: "quex", cmd: QUEX_BINARY, args: [doc.readme], env: profile("quex"), measureMemory: true },
    ...OTHER_QUEX.map((cmd, i) => ({ name: `quex ${cmd}`, cmd, args: [doc.readme], env: profile(`quex-${i}`), measureMemory: true })),
    { name: "bare WebKitGTK window, cmark-gfm HTML", cmd: BARE_BINARY, args: [doc.page], env: profile("bare"), measureMemory: true },
  ];
  if (existsSync(CHROMIUM)) {
    list.push({
      name: "Chromium, cmark-gfm HTML",
      cmd: CHROMIUM,
      args: [
        "--no-sandbox",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-extensions",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-features=Translate,MediaRouter",
        `--user-data-dir=${path.join(home, "chromium")}`,
        "--window-position=0,0",
        `--window-size=${SCREEN.width},${SCREEN.height}`,
        `--app=file://${doc.page}`,
      ],
      env: profile("chromium-home"),
      measureMemory: false,
    });
  }
  return list;
}

const median = (xs) => {
  const s = xs.filter((x) => x !== null).sort((a, b) => a - b);
  return s.length === 0 ? null : s[Math.floor((s.length - 1) / 2)];
};
const fmt = (ms) => (ms === null ? "—" : `${Math.round(ms)} ms`);

async function main() {
  for (const need of [QUEX_BINARY, BARE_BINARY, GRABBER]) {
    if (!existsSync(need)) throw new Error(`${need} is missing: run make build first`);
  }
  const work = mkdtempSync(path.join(os.tmpdir(), "qx-readme-"));
  const display = `:${90 + (process.pid % 100)}`;
  const xvfb = spawn("Xvfb", [display, "-screen", "0", `${SCREEN.width}x${SCREEN.height}x24`, "-nolisten", "tcp"], { stdio: "ignore" });
  await sleep(800);
  /** @type {NodeJS.ProcessEnv} */
  const env = { ...process.env, DISPLAY: display, GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1" };
  delete env.WAYLAND_DISPLAY;
  try {
    const doc = writeReadme(work);
    const list = programs(doc, work);
    console.log(`README on screen: ${(doc.bytes / 1024).toFixed(1)} KB README with a 480×140 logo; exec → first frame of the settled document area`);
    console.log(`  (${AREA.width}×${AREA.height} px at ${AREA.x},${AREA.y} of a ${SCREEN.width}×${SCREEN.height} screen), median of ${RUNS} alternating runs after one warm-up`);
    const results = new Map(list.map((p) => [p.name, []]));
    for (const p of list) await runOnce(p, env);
    for (let i = 0; i < RUNS; i++) {
      for (const p of list) results.get(p.name).push(await runOnce(p, env));
    }
    const firsts = new Map();
    for (const p of list) {
      const runs = results.get(p.name);
      const first = median(runs.map((r) => r.first));
      firsts.set(p.name, first);
      console.log(`  ${p.name.padEnd(40)} first content ${fmt(first).padStart(8)}   runs ${runs.map((r) => fmt(r.first)).join(", ")}`);
      const pss = median(runs.map((r) => r.pss));
      if (pss !== null) console.log(`  ${"".padEnd(40)} memory (PSS of its processes) ${(pss / 2 ** 20).toFixed(0)} MiB`);
    }
    const ours = firsts.get("quex");
    for (const [name, ms] of firsts) {
      if (!name.startsWith("quex") && ours !== null && ms) console.log(`  ratio quex / ${name}: ${(ours / ms).toFixed(2)}x`);
    }
  } finally {
    xvfb.kill("SIGTERM");
    rmSync(work, { recursive: true, force: true });
  }
}

await main();
