// Export benchmark: prints figures, asserts nothing. Runs the real program's command-line export
// (quex --export pdf|html|docx DOC -o OUT) on two documents in one Xvfb and prints, per run, the
// wall time, the phases the program reports, the file's size (PDF: its pages) and the peak
// memory of the program's whole process tree (the web and network processes included).
// Usage: node scripts/bench-export.mjs [path to quex]   (default ../build/quex; run after make build)
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { diagramDocument, mixedDocument, sectionsDocument } from "../../testdata/generated.mjs";

const QUEX = resolve(process.argv[2] ?? fileURLToPath(new URL("../../build/quex", import.meta.url)));
const MB = 1024 * 1024;
const SAMPLE_MS = 50;
const RUN_LIMIT_MS = 10 * 60 * 1000;
const BEFORE =
  "before: PDF 28 s (53 pages), Word 12 s — page-image PDF and captured Word of the old pipeline, in Chromium";
// Measured here before diagram pictures were drawn from their SVG, on documents of flowcharts,
// sequence diagrams and pies: until written, 6.8 s for 30 diagrams and 22.8 s for 111 with every
// diagram drawn (html2canvas); 3.4 s and 4.4 s while most pictures were still the "drawing" box
// of a diagram the screen had not reached.
const BEFORE_DIAGRAMS =
  "before: Word of 30 diagrams 6.8 s, of 111 diagrams 22.8 s until written (html2canvas pictures)";

const DOCUMENTS = [
  {
    name: "sections-60",
    about: "60 sections (code, tables, formulas, 20 diagrams)",
    text: sectionsDocument({ sections: 60, title: "Export benchmark", displayFormulas: true, diagramEvery: 3 }),
  },
  { name: "mixed-1mb", about: "1 MB mixed document", text: mixedDocument(MB) },
  // Word only: its diagram pictures are what takes the time.
  { name: "diagrams-30", about: "30 diagrams", text: diagramDocument(30, 0), formats: ["docx"] },
  { name: "diagrams-111", about: "111 diagrams", text: diagramDocument(111, 0), formats: ["docx"] },
];
const FORMATS = [
  { format: "pdf", label: "PDF" },
  { format: "html", label: "HTML" },
  { format: "docx", label: "Word" },
];

/** Starts one Xvfb for every run; resolves with its display name and the process. */
function startXvfb() {
  return new Promise((done, fail) => {
    // -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
    const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "ignore", "pipe"],
    });
    let text = "";
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) done({ display: `:${text.trim()}`, stop: () => xvfb.kill("SIGTERM") });
    });
    xvfb.on("error", fail);
    xvfb.on("exit", (code) => fail(new Error(`Xvfb ended (${code}) before it gave a display`)));
  });
}

// The process and all its descendants, through the kernel's child lists.
function processTree(pid) {
  const out = [pid];
  for (let i = 0; i < out.length; i++) {
    let tasks;
    try {
      tasks = readdirSync(`/proc/${out[i]}/task`);
    } catch {
      continue; // ended while we looked
    }
    for (const tid of tasks) {
      try {
        const children = readFileSync(`/proc/${out[i]}/task/${tid}/children`, "utf8").trim();
        if (children) out.push(...children.split(/\s+/).map(Number));
      } catch {
        // the thread ended
      }
    }
  }
  return out;
}

/** Summed resident and proportional set sizes (bytes) of a process tree, and how many processes. */
function treeMemory(pid) {
  let rss = 0;
  let pss = 0;
  const pids = processTree(pid);
  for (const p of pids) {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, "utf8");
      rss += Number(/^Rss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0) * 1024;
      pss += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0) * 1024;
    } catch {
      // gone or not readable
    }
  }
  return { rss, pss, processes: pids.length };
}

/** The phase lines the program writes on standard error, in milliseconds. */
function phases(stderr) {
  const at = (what) => Number(new RegExp(`\\[QUEX\\] export: ${what} at (\\d+) ms`).exec(stderr)?.[1] ?? NaN);
  const printed = /\[QUEX\] PDF printed in (\d+) ms, finished in (\d+) ms/.exec(stderr);
  return {
    rendered: at("rendered"),
    shown: at("shown"),
    written: at("written"),
    printed: printed ? Number(printed[1]) : NaN,
    finished: printed ? Number(printed[2]) : NaN,
  };
}

/** Runs one export, sampling the process tree's memory; resolves with what was measured. */
function runExport(env, format, input, output) {
  return new Promise((done) => {
    const started = process.hrtime.bigint();
    const child = spawn(QUEX, ["--export", format, input, "-o", output], { env, stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (c) => (stdout += c));
    child.stderr.on("data", (c) => (stderr += c));
    const peak = { rss: 0, pss: 0, processes: 0 };
    const sampler = setInterval(() => {
      const now = treeMemory(child.pid);
      for (const key of Object.keys(peak)) peak[key] = Math.max(peak[key], now[key]);
    }, SAMPLE_MS);
    const limit = setTimeout(() => child.kill("SIGTERM"), RUN_LIMIT_MS);
    child.on("exit", (code, signal) => {
      clearInterval(sampler);
      clearTimeout(limit);
      const wallMs = Number(process.hrtime.bigint() - started) / 1e6;
      done({ ok: code === 0, code: code ?? signal, wallMs, peak, stdout, stderr });
    });
  });
}

function pdfPages(path) {
  try {
    return Number(/^Pages:\s+(\d+)$/m.exec(execFileSync("pdfinfo", [path], { encoding: "utf8" }))?.[1] ?? NaN);
  } catch {
    return NaN;
  }
}

const seconds = (ms) => (Number.isFinite(ms) ? `${(ms / 1000).toFixed(1)} s` : "?");
const megabytes = (bytes) => `${(bytes / MB).toFixed(bytes < 10 * MB ? 1 : 0)} MB`;

function report(label, path, run) {
  if (!run.ok) {
    const why = run.stderr.split("\n").find((l) => l.startsWith("quex:")) ?? `exit ${run.code}`;
    console.log(`  ${label.padEnd(5)} failed after ${seconds(run.wallMs)}: ${why}`);
    return;
  }
  const p = phases(run.stderr);
  const size = statSync(path).size;
  const pages = label === "PDF" ? `, ${pdfPages(path)} pages` : "";
  const print = label === "PDF" ? ` (printing ${seconds(p.printed)}, finishing ${seconds(p.finished)})` : "";
  console.log(
    `  ${label.padEnd(5)} ${seconds(run.wallMs).padStart(7)} wall; opening ${seconds(p.shown)} (rendered at ${seconds(p.rendered)}), ` +
      `export ${seconds(p.written - p.shown)}${print}; file ${megabytes(size)}${pages}; ` +
      `peak ${megabytes(run.peak.pss)} PSS, ${megabytes(run.peak.rss)} RSS over ${run.peak.processes} processes`,
  );
}

const folder = mkdtempSync(join(tmpdir(), "quex-bench-export-"));
// A home of its own, so the runs neither read nor change the user's settings and recent files.
/** @type {NodeJS.ProcessEnv} */
const env = {
  ...process.env,
  XDG_CONFIG_HOME: join(folder, "config"),
  XDG_DATA_HOME: join(folder, "data"),
  XDG_CACHE_HOME: join(folder, "cache"),
  GSETTINGS_BACKEND: "memory",
  NO_AT_BRIDGE: "1",
};
const xvfb = await startXvfb();
env.DISPLAY = xvfb.display;
console.log(
  `Command-line export of ${QUEX} under Xvfb ${xvfb.display}; memory sampled every ${SAMPLE_MS} ms (2 cores shared)`,
);
console.log(BEFORE);
console.log(BEFORE_DIAGRAMS);
try {
  // One run first that is not reported, so the first figure does not carry cold file caches.
  const warm = join(folder, "warm.md");
  writeFileSync(warm, "# Warm-up\n\nText.\n");
  await runExport(env, "html", warm, join(folder, "warm.html"));

  for (const doc of DOCUMENTS) {
    const input = join(folder, `${doc.name}.md`);
    writeFileSync(input, doc.text);
    console.log(`${doc.about}: ${(Buffer.byteLength(doc.text) / 1024).toFixed(0)} KB of Markdown`);
    for (const { format, label } of FORMATS.filter((f) => !doc.formats || doc.formats.includes(f.format))) {
      const output = join(folder, `${doc.name}.${format}`);
      report(label, output, await runExport(env, format, input, output));
    }
  }
} finally {
  xvfb.stop();
  rmSync(folder, { recursive: true, force: true });
}
