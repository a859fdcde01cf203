// Start-up and memory of the real program against a bare WebKitGTK window. Run under Xvfb.
// Prints figures; asserts nothing.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const build = resolve(process.argv[2] ?? "build");
const sample = resolve(process.argv[3] ?? "samples/sample.md");
const runs = Number(process.env.QUEX_BENCH_RUNS ?? 7);
const home = mkdtempSync(join(tmpdir(), "quex-shell-bench-"));
const env = {
  ...process.env,
  XDG_CONFIG_HOME: join(home, "config"),
  XDG_DATA_HOME: join(home, "data"),
  XDG_CACHE_HOME: join(home, "cache"),
  GSETTINGS_BACKEND: "memory",
  NO_AT_BRIDGE: "1",
};

// Starts the program and resolves with the child once a stdout line matches `marker`.
function startUntil(cmd, args, marker, timeoutMs = 30000) {
  return new Promise((done, fail) => {
    const started = process.hrtime.bigint();
    const child = spawn(cmd, args, { env, stdio: ["ignore", "pipe", "ignore"] });
    let buffer = "";
    const timer = setTimeout(() => fail(new Error(`${cmd}: no "${marker}" line`)), timeoutMs);
    child.stdout.on("data", (chunk) => {
      buffer += chunk;
      if (buffer.includes(marker)) {
        clearTimeout(timer);
        const ms = Number(process.hrtime.bigint() - started) / 1e6;
        child.stdout.removeAllListeners("data");
        child.stdout.resume();
        done({ child, ms });
      }
    });
    child.on("error", fail);
  });
}

async function stop(child) {
  child.kill("SIGTERM");
  await new Promise((r) => child.once("exit", r));
}

// The process and every descendant (the web and network processes).
function tree(pid) {
  const parents = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      parents.set(Number(name), ppid);
    } catch {
      // the process ended while we looked
    }
  }
  const out = [pid];
  for (let i = 0; i < out.length; i++)
    for (const [p, pp] of parents) if (pp === out[i]) out.push(p);
  return out;
}

function pssMiB(pid) {
  let kb = 0;
  for (const p of tree(pid)) {
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, "utf8"));
      if (m) kb += Number(m[1]);
    } catch {
      // gone or not readable
    }
  }
  return kb / 1024;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function timeStarts(label, cmd, args, marker) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const { child, ms } = await startUntil(cmd, args, marker);
    times.push(ms);
    await stop(child);
  }
  console.log(`${label}: median ${median(times).toFixed(0)} ms over ${runs} runs ` +
    `(min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)})`);
  return median(times);
}

async function memoryWith(label, file) {
  const { child } = await startUntil(join(build, "quex"), [file], "[QUEX] File opened", 120000);
  await sleep(4000); // rendering, diagrams and images settle
  console.log(`memory (PSS of all processes) with ${label}: ${pssMiB(child.pid).toFixed(0)} MiB`);
  await stop(child);
}

try {
  const bare = await timeStarts("bare WebKitGTK window", join(build, "quex-bare-webview"), [],
    "[QUEX] bare page loaded");
  const quex = await timeStarts("quex with the sample document", join(build, "quex"), [sample],
    "[QUEX]");
  console.log(`start-up ratio quex / bare: ${(quex / bare).toFixed(2)}x`);

  await memoryWith("the sample document", sample);
  const big = join(home, "one-mb.md");
  // The sample without its front matter and diagrams, repeated: a long ordinary document.
  const para = readFileSync(sample, "utf8")
    .replace(/^---[\s\S]*?---\n/, "")
    .replace(/```mermaid[\s\S]*?```\n/g, "");
  let text = "";
  while (text.length < 1_000_000) text += para + "\n";
  writeFileSync(big, text);
  await memoryWith("a 1 MB document", big);
} finally {
  rmSync(home, { recursive: true, force: true });
}
